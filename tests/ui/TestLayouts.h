#pragma once
// Layouts of the framework's own tests, registered once.

#include "platform/Types.h"

namespace uitest {

constexpr UINT IDD_CONTROLS = 9001;
constexpr int IDC_NAME_LABEL = 9101;
constexpr int IDC_NAME = 9102;
constexpr int IDC_COUNT = 9103;
constexpr int IDC_RATE = 9104;
constexpr int IDC_ENABLED = 9105;
constexpr int IDC_SMALL = 9106;
constexpr int IDC_RADIO_A = 9110;
constexpr int IDC_RADIO_B = 9111; // hidden
constexpr int IDC_RADIO_C = 9112;
constexpr int IDC_RADIO_X = 9113;
constexpr int IDC_RADIO_Y = 9114;
constexpr int IDC_LIST = 9120;
constexpr int IDC_EDITABLE = 9121;
constexpr int IDC_SORTED = 9122;
constexpr int IDC_LIST_BOX = 9123; // a sorted list box
constexpr int IDC_SIMPLE = 9124; // simple, sorted
constexpr int IDC_FRAME = 9130;
constexpr int IDC_SET = 9140;
constexpr int IDC_PLAIN = 9150;  // disabled
constexpr int IDC_SECRET = 9151; // hidden
constexpr int IDC_SPEED = 9160;  // slider

// Three pages, each with an edit and a check box of the same ids.
constexpr UINT IDD_PAGE_ONE = 9201;
constexpr UINT IDD_PAGE_TWO = 9202;
constexpr UINT IDD_PAGE_THREE = 9203;
constexpr int IDC_PAGE_VALUE = 9301;
constexpr int IDC_PAGE_CHECK = 9302;

// A form: a title, a read-only value box with a tooltip, a caption.
constexpr UINT IDD_FORM = 9401;
constexpr int IDC_FORM_VALUE = 9402;
constexpr int IDC_FORM_CAPTION = 9403;
constexpr UINT IDS_FORM_TOOLTIP = 3472; // a tooltip text of the program's table

// Bars: push-like check boxes and radio buttons with a push button, and two
// plain bars to dock beside and below.
constexpr UINT IDD_BAR_SELECT = 9501;
constexpr UINT IDD_BAR_SECOND = 9502;
constexpr UINT IDD_BAR_THIRD = 9503;
constexpr int IDC_BAR_RADIO_A = 9511;
constexpr int IDC_BAR_RADIO_B = 9512;
constexpr int IDC_BAR_CHECK = 9513;
constexpr int IDC_BAR_PUSH = 9514;
constexpr int IDC_BAR_UNHANDLED = 9515;

void RegisterTestLayouts();

} // namespace uitest
