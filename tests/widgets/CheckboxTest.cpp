// The checkbox: toggling by any button, silent and told changes, sounds, and the image per state.
#include "ControlsTestSupport.h"

#include "engine/content/ContentTables.h"
#include "tests/graphics/RecordingImage.h"
#include "widgets/Checkbox.h"

#include <map>

using namespace controlstest;

namespace {

// Drives a checkbox through a widget manager, or on its own, and checks its toggling,
// notifications, sounds and drawn images. Listener calls and sounds are written as text into one
// shared log, so a single comparison covers both their content and their relative order. Drawing
// goes to a recording target whose image pointers are turned back into short names. Taking the log
// empties it, so each check sees only what happened since the previous one.
class CheckboxTest : public ControlsTest {
protected:
    void SetUp() override
    {
        // The base set-up must run first: it empties the sound table, which would wipe the two ids
        // entered below.
        ControlsTest::SetUp();
        gSounds.Set(L"Highlight", 3);
        gSounds.Set(L"Button", 4);
        for (const char* n : {"off", "offOver", "on", "onOver", "offDisabled", "onDisabled"}) {
            Image* image = NewImage(16, 16, 0xFF00FF00);
            byName[n] = image;
            names[image] = n;
        }
    }

    Checkbox* AddCheckbox(CheckboxListener* checkboxListener)
    {
        auto* box = new Checkbox(byName["off"], byName["offOver"], byName["on"], byName["onOver"], checkboxListener);
        box->Resize(0, 0, 16, 16);
        manager->AddWidget(box);
        return box;
    }

    // The names of the images drawn, with their positions.
    std::vector<std::string> DrawBox(Checkbox* box)
    {
        graphicstest::RecordingImage target(100, 100);
        Graphics g(&target);
        box->Draw(&g);
        std::vector<std::string> out;
        // An image that was not registered in SetUp makes at() throw, so an unexpected draw cannot
        // pass unnoticed.
        for (const auto& c : target.calls)
            out.push_back(names.at(c.src) + " " + std::to_string(static_cast<int>(c.x)) + "," +
                          std::to_string(static_cast<int>(c.y)));
        return out;
    }

    std::map<std::string, Image*> byName;
    // The reverse of byName, keyed by the pointer that a recorded draw call carries.
    std::map<const ImageInterface*, std::string> names;
    RecordingCheckboxListener listener{&log};
};

TEST_F(CheckboxTest, AnyButtonTogglesAndTellsTheListenerWithSounds)
{
    Checkbox* box = AddCheckbox(&listener);
    EXPECT_EQ(box->handCursor, 1);
    // The listener is told the widget's serial as the id, so the expected text is built from it.
    const std::string id = std::to_string(box->serial);
    manager->MouseMove(5, 5);
    for (int code : {1, -1, 0, 2}) { // left, right, middle, a double click
        manager->MouseDown(5, 5, code);
        manager->MouseUp(5, 5, code);
    }
    // Entering gives sound 3 once. Each press then logs the change before sound 4, and the
    // releases add nothing. Four presses from off give on, off, on, off.
    const EventLog want{"app:Sound 3 pan 0",
                        "checkbox:Changed " + id + " on",  "app:Sound 4 pan 0",
                        "checkbox:Changed " + id + " off", "app:Sound 4 pan 0",
                        "checkbox:Changed " + id + " on",  "app:Sound 4 pan 0",
                        "checkbox:Changed " + id + " off", "app:Sound 4 pan 0"};
    EXPECT_EQ(Take(), want);
    EXPECT_FALSE(box->IsChecked());

    box->playSounds = 0;
    // The point (50, 50) lies outside the 16 x 16 box, so moving back enters it again; with sounds
    // off, neither that nor the press logs a sound.
    manager->MouseMove(50, 50);
    manager->MouseMove(5, 5);
    manager->MouseDown(5, 5, 1);
    EXPECT_EQ(Take(), (EventLog{"checkbox:Changed " + id + " on"}));
}

TEST_F(CheckboxTest, SetCheckedTellsTheListenerOnlyWhenAsked)
{
    Checkbox* box = AddCheckbox(&listener);
    // Cleared first, so that the later check shows SetChecked itself marks the manager dirty.
    manager->dirty = 0;
    box->SetChecked(true, false);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_TRUE(manager->dirty);
    EXPECT_EQ(DrawBox(box), (std::vector<std::string>{"on 0,0"}));
    EXPECT_EQ(Take(), EventLog{});

    box->SetChecked(false, true);
    EXPECT_EQ(Take(), (EventLog{"checkbox:Changed " + std::to_string(box->serial) + " off"}));

    // Without a listener a toggle still toggles.
    Checkbox* alone = AddCheckbox(nullptr);
    // Both calls reach the point where a listener would be told, and must cope with a null one.
    alone->OnMouseButtonDown(1, 1, 0, 1);
    alone->SetChecked(false, true);
    EXPECT_FALSE(alone->IsChecked());
}

TEST_F(CheckboxTest, TheImageFollowsTheStateAndMissingImagesDrawNothing)
{
    struct Case {
        const char* name;
        bool checked, over, disabled, withDisabledImages;
        std::vector<std::string> draws;
    };
    // Disabled images take precedence over the over images, as the last two rows show. Without
    // them a disabled box falls back to its ordinary image, here "on".
    const Case cases[] = {
        {"off", false, false, false, false, {"off 0,0"}},
        {"off, over", false, true, false, false, {"offOver 0,0"}},
        {"on", true, false, false, false, {"on 0,0"}},
        {"on, over", true, true, false, false, {"onOver 0,0"}},
        {"disabled without disabled images", true, false, true, false, {"on 0,0"}},
        {"disabled off", false, true, true, true, {"offDisabled 0,0"}},
        {"disabled on", true, true, true, true, {"onDisabled 0,0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Checkbox box(byName["off"], byName["offOver"], byName["on"], byName["onOver"], nullptr);
        if (c.withDisabledImages) {
            box.offDisabledImage = byName["offDisabled"];
            box.onDisabledImage = byName["onDisabled"];
        }
        // The fields are set directly, so each row tests the choice of image without mouse input
        // or a manager.
        box.isChecked = c.checked;
        box.isOver = c.over;
        box.disabled = c.disabled;
        EXPECT_EQ(DrawBox(&box), c.draws);
    }

    Checkbox bare(nullptr, nullptr, nullptr, nullptr, nullptr);
    bare.isOver = 1;
    EXPECT_EQ(DrawBox(&bare), std::vector<std::string>{});
    // Checked now, so the missing "on" image is covered as well as the missing "off" one.
    bare.SetChecked(true, true);
    EXPECT_EQ(DrawBox(&bare), std::vector<std::string>{});

    // Over without an over image: the plain image.
    Checkbox noOver(byName["off"], nullptr, byName["on"], nullptr, nullptr);
    noOver.isOver = 1;
    EXPECT_EQ(DrawBox(&noOver), (std::vector<std::string>{"off 0,0"}));
}

TEST_F(CheckboxTest, SoundIdsAreReadWithoutEnteringMissingNames)
{
    gSounds.Clear();
    Checkbox box(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(box.highlightSound, 0);
    EXPECT_EQ(box.pressSound, 0);
    // A lookup that inserted its key would leave entries behind; the ids must read as 0 with the
    // table still empty.
    EXPECT_EQ(gSounds.Size(), 0u);
}

} // namespace
