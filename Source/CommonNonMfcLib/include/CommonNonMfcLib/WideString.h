// Free functions on wide strings shared by the namespaced modules.
#pragma once

#include <cstddef>
#include <locale>
#include <string>
#include <vector>

// The UTF-8 conversions come with the wide-string helpers.
#include "CommonBaseLib/Utf8Conversion.h"

namespace Orlevant {

std::wstring ToUpper(const std::wstring& text, const std::locale& loc);
// wcscmp of both texts upper-cased with the default locale.
int CompareNoCase(const std::wstring& a, const std::wstring& b);
bool Contains(const std::wstring& text, const std::wstring& part);
bool ContainsNoCase(const std::wstring& text, const std::wstring& part);
// Position of part at or after from, ignoring letter case; npos when absent.
size_t FindNoCase(const std::wstring& text, const std::wstring& part, size_t from);
// Replaces left to right; the search goes on after the inserted text.
void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to);
void ReplaceAllNoCase(std::wstring& text, const std::wstring& from, const std::wstring& to);
bool EndsWith(const std::wstring& text, const std::wstring& suffix);
std::wstring& TrimLeft(std::wstring& text);
std::wstring& TrimRight(std::wstring& text);
std::wstring& Trim(std::wstring& text);
// Pieces between commas; the piece after the last comma only when not empty.
std::vector<std::wstring> SplitAtCommas(const std::wstring& text);
// Pieces as std::getline yields them: no final empty piece.
std::vector<std::wstring> SplitByCharacter(const std::wstring& text, wchar_t separator);
// Unicode normalisation: form 0 NFC, 1 NFD, 2 NFKC, 3 NFKD. Any other form, or a
// failure of the normaliser, gives the text unchanged.
std::wstring NormalizeText(int form, const std::wstring& text);
// The file's lines, each followed by "\n" (a CR before a line's LF is dropped); the
// empty text when it cannot be opened.
std::wstring ReadTextFile(const std::wstring& path);
bool FileExists(const std::wstring& path);
bool FileExistsInDirectory(const std::wstring& directory, const std::wstring& name);
// Natural order: digit runs compare by value ("file9" before "file10").
int CompareNatural(const wchar_t* a, const wchar_t* b, bool ignoreCase);
std::wstring CamelCaseToSnakeCase(const std::wstring& text);
// Splits a command line into tokens: white space separates, double quotes group
// and are dropped, two double quotes inside quotes stand for one, backslashes are
// plain characters.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);
std::vector<std::wstring> SplitCommandLine(const std::wstring& commandLine);

}  // namespace Orlevant
