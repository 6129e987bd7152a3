// The executor's option table, its parser and the command-line forms it writes.
#pragma once

#include <string>
#include <vector>

#include <boost/program_options.hpp>

#include "_COMMON/LogLevels.h"

struct CommandLineArguments {
    bool help = false;
    std::string metaDsn;
    std::string metaUserName;
    std::string metaPassword;
    std::string metaSchema;
    int sequence = 0;
    int eventLevel = LogLevel::Warning;
    std::string workDir;
    std::string outputFile;
    std::string processType;
    int objKey = 0;
    int objType = 0;
    std::string metaDsnArch = "32";
};

// Throws boost::program_options::error (or a class derived from it) on any
// command-line error. The first token of commandLine is the program name.
CommandLineArguments ParseCommandLine(const char* commandLine);

boost::program_options::options_description BuildOptionsDescription(CommandLineArguments& target);
boost::program_options::positional_options_description BuildPositionalOptions();
std::string GetUsageText();

// Gives every token its option name when any token is a negative number, since the
// option library would otherwise read "-5" as an option. Throws
// boost::program_options::too_many_positional_options_error when a token has no position.
std::vector<std::string> RewriteNegativeNumberTokens(
    std::vector<std::string> tokens, const boost::program_options::positional_options_description& positional);
bool ContainsNoNegativeNumberToken(std::vector<std::string>::const_iterator first,
                                   std::vector<std::string>::const_iterator last);

// The arguments as one command line, by option name or by position; texts are
// quoted with their own quotes doubled, so ParseCommandLine gives them back.
std::string FormatCommandLine(const CommandLineArguments& arguments, bool positional);
// One text from the process's arguments, quoting (with inner quotes doubled) those
// that the splitter would otherwise break apart, change or drop.
std::string JoinCommandLine(int argc, const char* const* argv);
