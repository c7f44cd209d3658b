#pragma once
// A mouse hook of the widget manager: called around the dispatch of every press, with the
// press's click code.
class ClickListener {
public:
    virtual void OnBeforeMouseDown(int clickCode) { (void)clickCode; }
    virtual void OnAfterMouseDown(int clickCode) { (void)clickCode; }

protected:
    ~ClickListener() = default;
};
