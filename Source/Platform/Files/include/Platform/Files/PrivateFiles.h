// Files that belong to this user alone: a private directory and files made new in it.
#pragma once

#include <string>

namespace Platform::Files {

// The user's runtime directory (XDG_RUNTIME_DIR) when it is a directory of this
// user that nobody else may write to, else a directory of this process
// made once with mkdtemp under the temporary directory (mode 0700) and removed
// with what it holds when the process exits normally. Throws
// std::runtime_error with the system's text when no such directory can be made.
std::string PrivateDirectory();
// Creates the file (mode 0600) and writes the text. Refuses an existing name and a
// symbolic link (O_EXCL|O_NOFOLLOW). Returns false and sets the system's error text
// on any failure; a file left half-written is removed.
bool WriteNewFile(const std::string& path, const std::string& text, std::string& errorText);
// Removes the file (never follows a link); false when it does not exist or cannot go.
bool RemoveFile(const std::string& path);
// The login name of the user running the program; empty when it cannot be read.
std::string UserName();
// A new directory of this user alone (mode 0700) under the temporary directory,
// named prefix plus six random characters, for files of one run that nobody else
// may read or plant. Returns the empty text and sets the system's error text
// when it cannot be made.
std::string MakeRunDirectory(const std::string& prefix, std::string& errorText);
// Removes the directory with everything in it (links are removed, never
// followed); false when something could not go.
bool RemoveDirectoryTree(const std::string& path);

}  // namespace Platform::Files
