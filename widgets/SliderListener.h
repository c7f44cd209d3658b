#pragma once
// Told of a slider's value (0 to 1) while it changes and when a drag or track click ends.
class SliderListener {
public:
    virtual void OnSliderChanged(int id, double value)
    {
        (void)id;
        (void)value;
    }
    virtual void OnSliderReleased(int id, double value)
    {
        (void)id;
        (void)value;
    }

protected:
    ~SliderListener() = default;
};
