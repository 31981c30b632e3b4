#pragma once
// Wheel deltas come in eighths of a degree, 120 to a notch; a touchpad or a
// smooth-scrolling wheel sends a few units at a time, so a scroll that is
// counted in lines adds them up until they make whole notches.
class WheelNotches {
public:
    static constexpr int kNotch = 120;

    // The whole notches (signed, > 0 away from the user) this delta
    // completes; a turn the other way drops what the last one left over.
    int Take(int delta);

private:
    int rest_ = 0;
};
