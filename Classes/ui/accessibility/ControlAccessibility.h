#pragma once

// What assistive tools see of the drawn controls: a SliderControl is a slider with a value an
// assistive tool may set (one release at that value), a PickerView is a list whose items are its
// rows, named with their text, the row at rest selected; pressing an item turns the wheel to it.
class ControlAccessibility {
public:
    // Installs the interface factory once; the controls call it when they are made.
    static void install();
};
