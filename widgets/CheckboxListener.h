#pragma once
// Told of a checkbox's changes, with the checkbox's serial as id.
class CheckboxListener {
public:
    virtual void OnCheckboxChanged(int id, bool isChecked)
    {
        (void)id;
        (void)isChecked;
    }

protected:
    ~CheckboxListener() = default;
};
