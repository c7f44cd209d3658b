#pragma once
// The animation-script interpreter. A host widget embeds it (engine/script/Animation.h) and
// supplies its shown state, id, mouse capture and menu. The Animator keeps the running script's
// place (block, position, call stack, loop records), what it waits for, the objects and buttons
// it created, its text variables and its listener. Main thread only; an event handler may run
// the executor re-entrantly, so the object and button tables may change between statements.
//
// Sources: Animator.cpp (state, starting, queueing, stopping, the frame update and the event
// handlers), AnimatorExecute.cpp (the executor over the command table of ScriptCommandTable.h),
// AnimatorValues.cpp (attribute readers, variables and the truth rule).
#include "engine/content/AnimationDefinition.h"
#include "engine/content/AnimationListener.h"
#include "engine/script/AnimatorDispatch.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ButtonWidget;
class DynamicWidget;
class Font;
class Image;
class Menu;
class Widget;
class WidgetContainer;

using StatementList = std::vector<AnimationStatement>;

// The statements of a block; 0 for none.
inline int32_t StatementCount(const StatementList* block) { return block ? static_cast<int32_t>(block->size()) : 0; }

enum AnimatorWaitState : int32_t {
    WaitNone = 0,
    WaitTimer = 1,
    WaitAnimating = 2,
    WaitObject = 3,
    WaitAnimation = 4,
    WaitAllAnimations = 5,
    WaitSound = 6,
    WaitVoice = 7,
    WaitClick = 8,
    WaitPress = 9,
    WaitDepress = 10,
    WaitNotice = 11,
    // 12 and 13 belong to the game's hosts.
    // A pass that ran too many statements without waiting; Update goes on at the same statement.
    WaitPassLimit = 14,
};

struct CallFrame {
    StatementList* block = nullptr;
    int32_t position = 0;
};

struct LoopRecord {
    StatementList* block = nullptr;
    int32_t position = 0;
    int32_t count = 0; // passes left, the current one included; 0: without end
    int32_t depth = 0; // frames on the call stack when the loop began
};

struct AnimatorRequest {
    ButtonWidget* button = nullptr;
    std::wstring name;
    std::wstring hover;
    std::wstring leave;
    std::wstring target;
    std::wstring parameter;
    bool depress = false;
    int32_t object = 0;
    int32_t kind = 0; // 1 launch, 2 call, 3 action
};

class Animator : public ListenedAnimator {
public:
    // The statements one pass of the executor runs at most before it yields to the next frame.
    static constexpr int32_t kPassStatementLimit = 10000;
    // Runs of the executor nested in one another at most: a child's script runs inside the
    // statement that made it. A deeper run waits for the next update; a child that would run
    // deeper is not started.
    static constexpr int32_t kMaxNestedRuns = 32;
    // Frames the call stack holds at most: a deeper call (of a statement or a button) runs as an
    // empty script, and a script queued beyond it is dropped.
    static constexpr int32_t kMaxCallFrames = 1000;
    // Pixels of a picture a script makes (a text, a rectangle) at most: 64 MB, before the
    // device's copies of it.
    static constexpr int64_t kMaxPicturePixels = int64_t(1) << 24;
    // Characters a script variable holds at most: a text appended to itself would otherwise
    // double with every statement.
    static constexpr int32_t kMaxVariableLength = 65536;

    WidgetContainer* hostContainer = nullptr;
    std::vector<WidgetContainer*> layerStack;
    std::map<std::wstring, DynamicWidget*> objectsByName;
    std::map<int32_t, std::pair<DynamicWidget*, std::wstring>> objectsById;
    std::map<std::wstring, AnimatorRequest> buttonsByName;
    std::map<int32_t, AnimatorRequest> buttonsById;
    std::vector<LoopRecord> loops;
    float waitTimer = 0;
    AnimatorWaitState waitState = WaitNone;
    AnimationDefinition* definition = nullptr;
    StatementList* block = nullptr;
    int32_t position = 0;
    std::vector<CallFrame> callStack; // bottom first
    std::set<int32_t> runningAnimations;
    std::map<int32_t, int32_t> soundLoops;
    AnimatorDispatch dispatch;
    Menu* noticeMenu = nullptr;
    bool unpauseHost = false;
    bool savedPauseWhenInactive = false;
    DynamicWidget* waitObject = nullptr;
    Animator* waitAnimation = nullptr;
    int32_t waitId = 0;
    int32_t waitSoundId = -1;
    bool killed = false;
    std::map<std::wstring, std::wstring> variables;
    // Host integers that scripts may read by name ("lookup" with "int-ptr"); not owned.
    std::map<std::wstring, const int32_t*> publishedIntegers;
    // Alive exactly as long as this Animator: widgets that outlive it hold a weak reference.
    const std::shared_ptr<const int> lifetime = std::make_shared<const int>(0);
    // A child script made to share its parent's layer looks names it does not hold up
    // through the parent, for as long as the parent lives.
    Animator* nameParent = nullptr;
    std::weak_ptr<const int> nameParentLifetime;
    // The children that share this script's layer, each with its lifetime: they may wait for
    // this script's objects or draw into them, so they hear of their removal too.
    std::vector<std::pair<Animator*, std::weak_ptr<const int>>> layerSharers;

    Animator();

    // Virtual operations, in slot order.
    virtual ~Animator();
    virtual void Start(AnimationDefinition* def);
    virtual void StartByName(const std::wstring& name);
    virtual void LoadAfter(AnimationDefinition* def);
    virtual void LoadAfterByName(const std::wstring& name);
    virtual void Jump(AnimationDefinition* def);
    virtual void JumpByName(const std::wstring& name);
    virtual bool RestartIfRunning(const std::wstring& name);
    virtual void Restart();
    virtual void Stop(bool clearVariables);
    virtual void Finish();
    virtual void SkipToEnd();
    // 1: the script stays at the statement; 2: it goes on with the next; other: not handled.
    virtual int HandleCommand(AnimationStatement& statement);
    virtual void OnScriptDone();
    virtual void OnScriptEmpty();
    virtual bool IsAnyObjectAnimating();
    virtual bool IsHostShown() = 0;
    virtual int GetHostId() = 0;
    virtual void SetMouseCapture(bool on) = 0;
    virtual Menu* GetHostMenu() = 0;
    virtual void OnButtonAdded(AnimatorRequest& request);
    virtual void RunRequest(AnimatorRequest& request);
    virtual void CustomRequest(const std::wstring& action, const std::wstring& parameter, int object);

    void Execute(bool resume);
    // Whether a child script may start inside the current run: false, with a debug line, when
    // its run would nest deeper than kMaxNestedRuns.
    static bool MayStartChild(const std::wstring& scriptName);
    // Whether the call stack has room for another frame; a debug line, once a start, when not.
    bool CallStackHasRoom();
    void Update(float elapsed);
    void RegisterObject(const std::wstring& name, DynamicWidget* widget);
    DynamicWidget* FindObject(const std::wstring& attribute);
    // The object of that name, here or through the name parent.
    DynamicWidget* FindObjectByName(const std::wstring& name);
    bool IsFinished() const;
    // The host widget the script started in (its first layer), or null for a host that is
    // not a widget.
    WidgetContainer* GetHostContainer();
    bool IsIdle() const;
    // Stop is removing the script's widgets: their reports resume nothing.
    bool IsStopping() const { return stopping; }
    void StopSoundLoops();

    // Event handlers, called by the dispatch.
    void OnObjectRemoved(int id);
    void OnClick();
    void OnButtonEnter(int id);
    void OnButtonLeave(int id);
    void OnButtonPress(int id);
    void OnButtonClick(int id);
    void OnMenuClosed(int id);

    // The statement at position, or null past the end of the block.
    AnimationStatement* CurrentStatement() const;

    // Attribute readers of the current statement: a value that names an existing variable
    // reads as that variable's value (one level).
    std::wstring GetText(const std::wstring& attr) const;
    std::wstring GetTextOr(const std::wstring& attr, const std::wstring& def) const;
    int32_t GetInt(const std::wstring& attr) const;
    int32_t GetIntOr(const std::wstring& attr, int32_t def) const;
    float GetFloat(const std::wstring& attr) const;
    float GetFloatOr(const std::wstring& attr, float def) const;
    bool GetBool(const std::wstring& attr) const;
    bool GetBoolOr(const std::wstring& attr, bool def) const;
    bool HasAttribute(const std::wstring& attr) const;
    Image* GetImage(const std::wstring& attr) const;
    int32_t GetSound(const std::wstring& attr) const;
    int32_t GetMusic(const std::wstring& attr) const;
    int32_t GetVoice(const std::wstring& attr) const;
    Font* GetFont(const std::wstring& attr) const;

    // The value of a text after one level of variable substitution.
    std::wstring Substitute(const std::wstring& text) const;
    // The truth rule of conditions and flags.
    bool IsTrue(const std::wstring& text) const;

    void SetVariable(const std::wstring& name, const std::wstring& value);
    void SetVariableInt(const std::wstring& name, int32_t value);
    void SetVariableFloat(const std::wstring& name, double value);

private:
    bool stopping = false;
    // A run that nested too deep waits for the next update; it then resumes when it was to.
    bool deferredResume = false;
    bool callBoundReported = false;
    // Raised by every run of the executor and every reset of the position: a run that sees it
    // change under a command (a listener or host started, jumped or resumed the script from
    // inside it) leaves the script to the newer run.
    uint32_t runEpoch = 0;

    // The "clicked" variable of the current statement, when it has one, set to 1 or 0.
    void SetClickVariable(bool clicked);
    void ResumeAfterClickWait(bool clicked);
    // Lowers a running wait timer by the elapsed steps: true when it has now run out.
    bool TimerRunsOut(float elapsed);
    // A press (or a click) of a script button: resumes the wait for that button, else runs the
    // button's request when it acts on this event.
    void OnButtonEvent(int id, AnimatorWaitState awaitedBy, bool actsOnDepress);
    const AnimatorRequest* FindButton(int id) const;
    // A removed widget that served as a layer: the layer falls back to the host.
    void ForgetLayer(const WidgetContainer* layer);
    // Tells the live children sharing this layer that the widget of this id is gone (gone is
    // null when no table held it); they resume a wait for it only when mayResume.
    void TellLayerSharers(int id, const Widget* gone, bool mayResume);
    // A widget of the script whose layer this one shares is gone: no wait or layer here refers
    // to it any more.
    void OnSharedWidgetRemoved(int id, const Widget* gone, bool mayResume);
};
