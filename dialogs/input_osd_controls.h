#pragma once
// The input OSD editor's number fields, shared by its layout and its
// handlers: the control id of each and its upper bound (the lower is 0).
#include "dialogs/input_osd_config_dlg.h"
#include "dialogs/input_osd_edit.h"

namespace inputosd {

struct NumberField {
    int id;
    int max;
};

inline constexpr NumberField kEdits[CInputOSDConfigDlg::kEditCount] = {
    {1094, kMaxPosition}, {1095, kMaxPosition}, {1098, kMaxColour},    {1099, kMaxColour},
    {1100, kMaxColour},   {1091, kMaxColour},   {1096, kMaxColour},    {1097, kMaxColour},
    {1104, kMaxPosition}, {1105, kMaxPosition}, {1106, kMaxTimeWidth}, {1110, kMaxTimeHeight},
};

} // namespace inputosd
