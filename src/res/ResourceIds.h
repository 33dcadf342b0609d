#pragma once

// The program's numeric resource, command and control ids, shared by every
// layer. The platform's own ids are in framework/PlatformIds.h.

// Application: frame resources, templates, about box.
inline constexpr unsigned IDR_MAINFRAME = 128;    // menu, accelerators, icon, collage template string
inline constexpr unsigned IDR_TOLVANE_TYPE = 129; // batch template string
inline constexpr unsigned IDD_ABOUTBOX = 100;
inline constexpr unsigned IDP_OLE_INIT_FAILED = 100;
inline constexpr unsigned IDC_MFCLINK_ABOUT = 21075;
inline constexpr unsigned IDR_POPUP_EDIT = 119;
inline constexpr unsigned IDS_EDIT_MENU = 306;
inline constexpr unsigned IDS_TOOLBAR_CUSTOMIZE = 125;
inline constexpr unsigned ID_VIEW_CUSTOMIZE = 126;

// Application looks (command range 205..219).
inline constexpr unsigned ID_VIEW_APPLOOK_WIN_2000 = 205;
inline constexpr unsigned ID_VIEW_APPLOOK_OFF_XP = 206;
inline constexpr unsigned ID_VIEW_APPLOOK_WIN_XP = 207;
inline constexpr unsigned ID_VIEW_APPLOOK_OFF_2003 = 208;
inline constexpr unsigned ID_VIEW_APPLOOK_VS_2005 = 209;
inline constexpr unsigned ID_VIEW_APPLOOK_VS_2008 = 210;
inline constexpr unsigned ID_VIEW_APPLOOK_OFF_2007_BLUE = 215;
inline constexpr unsigned ID_VIEW_APPLOOK_OFF_2007_BLACK = 216;
inline constexpr unsigned ID_VIEW_APPLOOK_OFF_2007_SILVER = 217;
inline constexpr unsigned ID_VIEW_APPLOOK_OFF_2007_AQUA = 218;
inline constexpr unsigned ID_VIEW_APPLOOK_WINDOWS_7 = 219;
inline constexpr unsigned ID_VIEW_APPLOOK_FIRST = 205;
inline constexpr unsigned ID_VIEW_APPLOOK_LAST = 219;

// Main frame: mode tab strip, panes, views, bars.
inline constexpr unsigned IDC_MODE_TAB = 321;
inline constexpr unsigned ID_VIEW_PICTURE_BROWSER = 32701;
inline constexpr unsigned ID_VIEW_CONTROL_PANEL = 32705;
inline constexpr unsigned ID_VIEW_SELECTION = 32700;
inline constexpr unsigned ID_VIEW_BATCH_PICTURE_BROWSER = 22700;
inline constexpr unsigned ID_VIEW_BATCH_CONTROL_PANEL = 22705;
inline constexpr unsigned ID_VIEW_BATCH_LIST = 22701;
inline constexpr unsigned IDW_BATCH_VIEW = 59648 + 50; // the platform's first view id + 50

// Batch mode: menus and their commands.
inline constexpr unsigned IDR_FULLSCREEN_MENU = 9332; // "Fullscreen" popup
inline constexpr unsigned IDR_OBJECT_MENU = 9333;     // "Object" popup of the preview
inline constexpr unsigned ID_FULLSCREEN_NEXT_PHOTO = 22771;
inline constexpr unsigned ID_FULLSCREEN_PREVIOUS_PHOTO = 22772;
inline constexpr unsigned ID_FULLSCREEN_ZOOM_IN = 22773;
inline constexpr unsigned ID_FULLSCREEN_ZOOM_OUT = 22774;
inline constexpr unsigned ID_FULLSCREEN_EXIT = 22776;
inline constexpr unsigned ID_FULLSCREEN_ORIGINAL_SIZE = 22779;
inline constexpr unsigned ID_OBJECT_PROPERTIES = 22780;
inline constexpr unsigned ID_OBJECT_HIDE = 22781;

// Batch mode: icons (the batch layer's resources, ":/batch/<id>.svg").
inline constexpr unsigned IDI_BATCH_ADD = 9232;
inline constexpr unsigned IDI_BATCH_CONVERT_ALL = 9233;
inline constexpr unsigned IDI_BATCH_CONVERT_PHOTO = 9234;
inline constexpr unsigned IDI_BATCH_DELETE = 9318;
inline constexpr unsigned IDI_BATCH_DELETE_ALL = 9319;
inline constexpr unsigned IDI_TEXT_UNDERLINE = 9326;
inline constexpr unsigned IDI_TEXT_ITALIC = 9327;
inline constexpr unsigned IDI_TEXT_BOLD = 9328;
inline constexpr unsigned IDI_TEXT_ALIGN_LEFT = 9329;
inline constexpr unsigned IDI_TEXT_ALIGN_CENTER = 9330;
inline constexpr unsigned IDI_TEXT_ALIGN_RIGHT = 9331;
inline constexpr unsigned IDI_RESET_ANCHOR = 9335;

// Batch mode: form, pages, dialogs and pane children.
inline constexpr unsigned IDD_BATCH_CONTROL_FORM = 9310;
inline constexpr unsigned IDD_BATCH_HOME_PAGE = 9311;
inline constexpr unsigned IDD_BATCH_FILTER_PAGE = 9312;
inline constexpr unsigned IDD_BATCH_OBJECT_PAGE = 9313;
inline constexpr unsigned IDC_BATCH_TABS = 9316;
inline constexpr unsigned IDD_TEXT_SETTINGS = 9324;
inline constexpr unsigned IDC_BATCH_LIST = 22703;
inline constexpr unsigned IDC_BATCH_CONTROL_VIEW = 22704;

// Dialog controls.
inline constexpr unsigned IDC_EDIT_LEFT = 21027; // margin dialog
inline constexpr unsigned IDC_EDIT_RIGHT = 21028;
inline constexpr unsigned IDC_MARGIN_COLOR = 21037;
inline constexpr unsigned IDC_SPIN_RADIUS = 21038;
inline constexpr unsigned IDC_SPIN_MARGIN = 21039;
inline constexpr unsigned IDC_SPIN_TOP = 21040;
inline constexpr unsigned IDC_SPIN_BOTTOM = 21041;
inline constexpr unsigned IDC_SPIN_LEFT = 21042;
inline constexpr unsigned IDC_SPIN_RIGHT = 21043;
inline constexpr unsigned IDC_EDIT_RADIUS = 21044;
inline constexpr unsigned IDC_CHECK_SAME_MARGINS = 21045;
inline constexpr unsigned IDC_EDIT_MARGIN = 21046;
inline constexpr unsigned IDC_EDIT_TOP = 21047;
inline constexpr unsigned IDC_EDIT_BOTTOM = 21048;
inline constexpr unsigned IDC_EDIT_QUALITY = 21023; // save-format dialog
inline constexpr unsigned IDC_COMBO_FORMAT = 21055;
inline constexpr unsigned IDC_SPIN_QUALITY = 21074;
inline constexpr unsigned IDC_PROGRESS = 21062; // progress dialog
inline constexpr unsigned IDC_STATUS = 21063;
inline constexpr unsigned IDC_COUNT = 21064;
inline constexpr unsigned IDC_SLIDER_OPACITY = 21052; // picture overlay dialog
inline constexpr unsigned IDC_EDIT_OPACITY = 21053;

// Picture browser: the command that opens the full-screen window on a batch
// thumbnail, the splitter of the "Picture Browser" panes and the trees.
inline constexpr unsigned ID_VIEW_FULL_SCREEN = 22782;
inline constexpr unsigned IDC_BROWSER_SPLITTER = 0xE900;
inline constexpr unsigned IDC_FOLDER_TREE = 32702;
inline constexpr unsigned IDC_BATCH_FOLDER_TREE = 22702;

// Collage mode: canvas, settings dialog, control and selection panes.
inline constexpr unsigned IDC_CANVAS = 319;      // the canvas window and its rotation cursor
inline constexpr unsigned IDR_POPUP_PHOTO = 313; // the canvas's "Photo" menu
inline constexpr unsigned ID_PHOTO_TOPMOST = 32775;
inline constexpr unsigned ID_PHOTO_MOVEUP = 32776;
inline constexpr unsigned ID_PHOTO_MOVEDOWN = 32777;
inline constexpr unsigned ID_PHOTO_DELETE = 32778;
inline constexpr unsigned IDD_IMAGE_SETTINGS = 315;
inline constexpr unsigned IDD_IMAGE_EDIT = 316;
inline constexpr unsigned IDD_IMAGE_FRAME = 317;
inline constexpr unsigned IDC_SETTINGS_TAB = 320;
inline constexpr unsigned IDC_TAB_PLACEHOLDER = 1004;
inline constexpr unsigned IDC_OPACITY_SLIDER = 1005;
inline constexpr unsigned IDC_ROTATION_SLIDER = 1006;
inline constexpr unsigned IDC_OPACITY_LABEL = 1007;
inline constexpr unsigned IDC_ROTATION_LABEL = 1008;
inline constexpr unsigned IDC_FRAME_LIST = 1009;
inline constexpr unsigned IDC_WHITE_BORDER = 1010;
inline constexpr unsigned IDR_COLLAGE_TOOLBAR = 311;
inline constexpr unsigned ID_COLLAGE_LAYOUT = 32771;
inline constexpr unsigned ID_COLLAGE_SAVE = 32772;
inline constexpr unsigned ID_COLLAGE_DELETE = 32773;
inline constexpr unsigned ID_COLLAGE_DELETE_ALL = 32774;
inline constexpr unsigned IDC_BACKGROUND_LIST = 317;
inline constexpr unsigned IDD_LAYOUT = 314;
inline constexpr unsigned IDC_LAYOUT_WIDTH = 1000;
inline constexpr unsigned IDC_LAYOUT_HEIGHT = 1001;
inline constexpr unsigned IDD_VENNOR_SAVE = 9237;
inline constexpr unsigned IDC_VENNOR_FILENAME = 21023;
inline constexpr unsigned IDC_SELECTION_VIEW = 32704;
