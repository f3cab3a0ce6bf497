#pragma once
// The program, its command line and the files it touches.
#include "vcl/rtl/VclString.h"

#include <string_view>
#include <vector>

// Parameters after the program name. By default they are read from the process's own command
// line; the program's main (and tests) set them explicitly.
int ParamCount();
// 0 is the program file; an index past the end gives an empty text.
String ParamStr(int prmIndex);
// Whether a parameter after the program name is exactly this text; copies none of them.
bool HasParam(std::wstring_view prmParameter);
void SetCommandLine(const std::vector<String>& prmParameters);
void SetCommandLine(int prmArgc, char** prmArgv);

// The program file (from /proc/self/exe) and its folder with a trailing "/".
String ProgramFile();
String ProgramFolder();

// The folder part including the trailing "/"; empty when there is none.
String ExtractFilePath(const String& prmFileName);
String ExtractFileName(const String& prmFileName);
String IncludeTrailingPathDelimiter(const String& prmPath);
// True for an existing file that is not a folder.
bool FileExists(const String& prmFileName);
// False when the file could not be deleted (or did not exist).
bool DeleteFile(const String& prmFileName);
String GetCurrentDir();
