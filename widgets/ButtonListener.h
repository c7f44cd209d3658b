#pragma once
// What a button reports to its owner; every call carries the button's serial as id. Owners
// are never deleted through this interface, so its destructor is protected and not virtual.
class ButtonListener {
public:
    virtual void OnButtonPressClicks(int id, int clickCount)
    {
        (void)clickCount;
        OnButtonPress(id);
    }
    virtual void OnButtonPress(int id) { (void)id; }
    virtual void OnButtonClick(int id) { (void)id; }
    virtual void OnButtonHeld(int id) { (void)id; }
    virtual void OnButtonEnter(int id) { (void)id; }
    virtual void OnButtonLeave(int id) { (void)id; }
    virtual void OnButtonMouseMove(int id, int x, int y)
    {
        (void)id;
        (void)x;
        (void)y;
    }

protected:
    ~ButtonListener() = default;
};
