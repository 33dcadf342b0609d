#pragma once

#include "framework/WinTypes.h"

// The bits of CWinAppEx::m_dwRestartManagerSupportFlags. On this desktop the
// X session manager stands in for the restart manager (SessionHandler) and
// AutosaveManager keeps the recovery copies.
inline constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RESTART = 0x01;
inline constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RECOVERY = 0x02;
inline constexpr DWORD AFX_RESTART_MANAGER_AUTOSAVE_AT_RESTART = 0x04;
inline constexpr DWORD AFX_RESTART_MANAGER_AUTOSAVE_AT_INTERVAL = 0x08;
inline constexpr DWORD AFX_RESTART_MANAGER_REOPEN_PREVIOUS_FILES = 0x10;
inline constexpr DWORD AFX_RESTART_MANAGER_RESTORE_AUTOSAVED_FILES = 0x20;
