// Where the page store keeps its page files, and their names: the first
// usable folder of the all-users profile folder and the folders named by
// TEMP, TMP, ALLUSERSPROFILE and USERPROFILE; in it, one file per page
// named prefix + page number + ".txt", the prefix being "WBL" and a random
// number of fixed width (so that no job's page name is another job's).
#pragma once

#include <string>
#include <vector>

#include "platform/base/base.h"

// The candidate folders in the order they are tried, each as given (no
// check that it exists). Folders that do not fit MAX_PATH are left out.
std::vector<std::u16string> PageStoreFolderCandidates();

// The first candidate that exists and where a file can be made, without a
// trailing backslash; empty when there is none (last error set).
std::u16string ChoosePageStoreFolder();

// folder + "\WBL" + a random number of nine digits that no file in the
// folder starts with yet.
std::u16string NewPageFilePrefix(const std::u16string& folder);

// prefix + page + ".txt".
std::u16string PageFileName(const std::u16string& prefix, DWORD page);

// Page files are made with this flag: they are temporary files, claimed by
// the process that makes them, so that those of a dead job can be found.
inline constexpr DWORD kPageFileAttributes = 0x100;  // FILE_ATTRIBUTE_TEMPORARY

// The pattern, relative to a folder, of every page file name.
inline constexpr char16_t kPageFilePattern[] = u"WBL*.txt";
