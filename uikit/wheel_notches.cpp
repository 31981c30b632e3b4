#include "uikit/wheel_notches.h"

int WheelNotches::Take(int delta)
{
    if ((delta > 0 && rest_ < 0) || (delta < 0 && rest_ > 0))
        rest_ = 0;
    // rest_ stays below a notch, so the sum fits in 64 bits whatever the delta.
    const long long sum = static_cast<long long>(rest_) + delta;
    const long long notches = sum / kNotch;
    rest_ = static_cast<int>(sum - notches * kNotch);
    return static_cast<int>(notches);
}
