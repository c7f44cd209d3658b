/*
 * Checks the global content tables and the link between animators and their listener. Looking up a
 * missing name inserts and returns a default, while TryGet and Contains leave the table unchanged.
 * Tables can be read by one thread while another fills them. A listener and its animators point at
 * each other, and whichever is destroyed first removes the link.
 */
#include "engine/content/AnimationDefinition.h"
#include "engine/content/AnimationListener.h"
#include "engine/content/ContentTables.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

TEST(ContentTables, MissingNamesInsertTheirDefault)
{
    EXPECT_EQ(gImages[L"NoSuchPicture"], nullptr);
    EXPECT_TRUE(gImages.Contains(L"NoSuchPicture"));
    EXPECT_EQ(gFonts[L"nofont"], nullptr);
    EXPECT_EQ(GetIntConstant(L"logging"), 0);
    EXPECT_TRUE(gIntConstants.Contains(L"logging"));
    EXPECT_EQ(GetRealConstant(L"button_fade_in"), 0.0f);
    EXPECT_EQ(GetSoundId(L"Highlight"), 0);
    EXPECT_EQ(GetLocalizedText(L"quit_title"), L"");
    EXPECT_EQ(gColorConstants[L"undefined"], Color(0, 0, 0, 255));
    // The look-up returns a reference to the entry it has just inserted.
    AnimationDefinition& def = gAnimationDefinitions[L"never_defined"];
    EXPECT_TRUE(def.statements.empty());

    // Names are case-sensitive.
    gIntConstants[L"Speed"] = 4;
    EXPECT_EQ(GetIntConstant(L"Speed"), 4);
    EXPECT_EQ(GetIntConstant(L"speed"), 0);

    int32_t out = 7;
    EXPECT_FALSE(gSounds.TryGet(L"absent", &out));
    EXPECT_FALSE(gSounds.Contains(L"absent"));
}

TEST(ContentTables, LookupsWhileAnotherThreadFillsAreSafe)
{
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int i = 0; i < 20000; ++i)
            gIntConstants.Set(L"k" + std::to_wstring(i), i);
        done = true;
    });
    while (!done) {
        for (int i = 0; i < 50; ++i) {
            int32_t value = -1;
            // The names asked for go from k0 to k19600, all within the 20000 being written. A name
            // may not be there yet, but one that is found must already hold its full value.
            if (gIntConstants.TryGet(L"k" + std::to_wstring(i * 400), &value)) {
                ASSERT_EQ(value, i * 400);
            }
        }
        GetIntConstant(L"main-thread-name"); // a lookup that inserts
    }
    loader.join();
    EXPECT_EQ(GetIntConstant(L"k19999"), 19999);
    // The loader's 20000 names and the one inserted by this thread make 20001; other tests may
    // have added more.
    EXPECT_GE(gIntConstants.Size(), 20001u);
}

namespace {
struct TestAnimator : ListenedAnimator {};
struct RecordingListener : AnimationListener {
    int completed = -1;
    void OnAnimationComplete(int hostId) override { completed = hostId; }
};
} // namespace

TEST(AnimationListener, ListenMovesAnimatorsAndDestructionClearsThem)
{
    TestAnimator a;
    {
        // The nested scopes fix the order of destruction: the second listener goes before the
        // animator, and the first listener outlives b.
        RecordingListener first;
        {
            RecordingListener second;
            first.Listen(&a);
            EXPECT_EQ(a.listener, &first);
            second.Listen(&a);
            EXPECT_EQ(a.listener, &second);
            // Taking over an animator must also remove it from the former listener's set, or that
            // listener's destruction would clear a link it no longer owns.
            EXPECT_TRUE(first.animators.empty());
            EXPECT_EQ(second.animators.count(&a), 1u);
        }
        EXPECT_EQ(a.listener, nullptr); // cleared by the listener's destruction
        {
            auto* b = new TestAnimator;
            first.Listen(b);
            delete b; // an animator leaves its listener's set
            EXPECT_TRUE(first.animators.empty());
        }
        AnimationListener* base = &first;
        base->OnAnimationComplete(12);
        EXPECT_EQ(first.completed, 12);
    }
}
