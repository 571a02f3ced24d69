// Windows of the user's session and the common save dialog, without a
// screen. A window is one that a program of this machine registered (the
// platform's stand-in programs do, through k460::ProgramWindow); messages
// sent to it reach that program, and the save dialog is recorded in the
// machine's message log and answered by its answer policy.
#pragma once

#include <cstddef>

#include "platform/base/base.h"

// ---- Windows and messages --------------------------------------------------------
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_COPYDATA = 0x004A;

// What WM_COPYDATA carries in its lParam: the bytes are copied to the
// receiving program while the call lasts.
struct COPYDATASTRUCT {
  ULONG_PTR dwData;
  DWORD cbData;
  PVOID lpData;
};
using PCOPYDATASTRUCT = COPYDATASTRUCT*;
static_assert(sizeof(void*) != 8 || (sizeof(COPYDATASTRUCT) == 24 && offsetof(COPYDATASTRUCT, cbData) == 8 &&
                                     offsetof(COPYDATASTRUCT, lpData) == 16));

// The first live window of the class (names compared without regard to
// case) and, unless null, of the title; null (ERROR_SUCCESS) when none.
K460_API HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName);
// Delivers the message to the window's program and waits until it has been
// handled; the program's result. A window that has gone answers 0 with
// ERROR_INVALID_WINDOW_HANDLE. Every message sent is written to the
// message log ("WindowMessage"). Messages other than WM_COPYDATA carry
// their wParam and lParam as numbers.
K460_API LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// ---- The common save dialog ------------------------------------------------------
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

// CommDlgExtendedError codes.
inline constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
inline constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
inline constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;  // pairs of description and pattern, each NUL-ended, then one more NUL
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPWSTR lpstrFile;  // in: the proposed name; out: the chosen path
  DWORD nMaxFile;    // characters
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  PVOID lpfnHook;
  LPCWSTR lpTemplateName;
  PVOID pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
using LPOPENFILENAMEW = OPENFILENAMEW*;
static_assert(sizeof(void*) != 8 ||
              (sizeof(OPENFILENAMEW) == 152 && offsetof(OPENFILENAMEW, lpstrFile) == 48 &&
               offsetof(OPENFILENAMEW, Flags) == 96 && offsetof(OPENFILENAMEW, lpstrDefExt) == 104));

// The person chooses where to save: the dialog is logged ("SaveDialog") and
// answered by the answer policy: OK saves under the name the host queued
// (k460::QueueChosenFileNames) or else the proposed one, in the initial
// folder unless the name has one of its own, with the default extension
// added to a name without one; cancel answers FALSE with
// CommDlgExtendedError 0; k460::kAnswerFailed fails the dialog
// (CDERR_DIALOGFAILURE). With OFN_OVERWRITEPROMPT an existing file is only
// chosen after the person confirms (a message box, "No" by default); with
// OFN_PATHMUSTEXIST a missing folder fails with FNERR_INVALIDFILENAME.
K460_API BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn);
// Why the calling thread's last dialog failed; 0 after a cancel or success.
K460_API DWORD CommDlgExtendedError();
