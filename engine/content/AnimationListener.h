#pragma once
#include <set>
#include <string>

class AnimationListener;

// The part of a script animator that its listener reaches: the listener pointer, cleared
// when the listener goes away. The engine's Animator derives from it; on destruction it
// leaves its listener's set.
class ListenedAnimator {
public:
    AnimationListener* listener = nullptr;

protected:
    ListenedAnimator() = default;
    ~ListenedAnimator();
    ListenedAnimator(const ListenedAnimator&) = delete;
    ListenedAnimator& operator=(const ListenedAnimator&) = delete;
};

// Told by animation scripts of their completion, persistence and signals. Menus are deleted
// through this interface, so its destructor is public and virtual.
class AnimationListener {
public:
    std::set<ListenedAnimator*> animators;

    virtual void OnAnimationComplete(int hostId);
    virtual void OnAnimationPersist(int hostId);
    virtual void OnAnimationSignal(int hostId, const std::wstring& message);
    virtual ~AnimationListener();

    // Makes this the animator's listener, leaving its previous one.
    void Listen(ListenedAnimator* animator);
};

// Told by a dialog menu, with its widget id, when it leaves the widget manager.
class MenuListener {
public:
    virtual void MenuClosed(int menuId) = 0;

protected:
    ~MenuListener() = default;
};
