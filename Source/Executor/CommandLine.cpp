// Option table, positional order and parsing of the executor's command line.
#include "Executor/CommandLine.h"

#include <algorithm>
#include <sstream>

#include "CommonNonMfcLib/WideString.h"

namespace po = boost::program_options;

namespace {

// Layout of the usage text: its line length and the narrowest description column.
constexpr unsigned kUsageLineLength = 80;
constexpr unsigned kUsageMinDescriptionWidth = 40;

// The place of a name here is the place of its value on a positional line, so the names must match
// those in BuildOptionsDescription and the order must match what FormatCommandLine writes. The
// optional meta-dsn-arch stands last, so leaving it out moves no other value.
const char* const kPositionalOrder[] = {
    "meta-dsn",    "meta-user-name", "meta-password", "meta-schema",  "sequence", "event-level",
    "work-dir",    "output-file",    "process-type",  "obj-key",      "obj-type", "meta-dsn-arch"};

// The parser would read a bare "-5" as a short option, so such tokens have to be found before
// parsing. "-12" matches, "-1.5" and "--12" do not; a lone "-" matches too, because all_of is true
// for the empty rest.
bool IsNegativeNumberToken(const std::string& token) {
    return !token.empty() && token[0] == '-' &&
           std::all_of(token.begin() + 1, token.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// A value in quotes, its own quotes doubled, so that the splitter gives it back.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char ch : text) {
        quoted += ch;
        // The quote itself is already in, so this adds its double: a"b comes out as "a""b".
        if (ch == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

}  // namespace

// The options keep pointers to the fields of target, so target must outlive the description and
// the parse that uses it. The fields are written, and missing required options reported, at
// po::notify, not at po::store.
po::options_description BuildOptionsDescription(CommandLineArguments& target) {
    po::options_description options("VxlSQL Arguments", kUsageLineLength, kUsageMinDescriptionWidth);
    options.add_options()
        ("help,h", "Display this message")
        ("meta-dsn", po::value(&target.metaDsn)->required(), "ODBC DSN of the metadata repository")
        ("meta-user-name", po::value(&target.metaUserName)->required(), "Username for the ODBC DSN")
        ("meta-password", po::value(&target.metaPassword)->required(), "Password for the ODBC DSN")
        ("meta-schema", po::value(&target.metaSchema)->required(), "Schema used by the ODBC DSN")
        ("sequence", po::value(&target.sequence)->required(),
         "Unique sequence number to associate with the object")
        ("event-level", po::value(&target.eventLevel)->required(),
         "Event level to use when logging diagnostic messages")
        ("work-dir", po::value(&target.workDir)->required(),
         "Path name of a directoy to create temporary files into")
        ("output-file", po::value(&target.outputFile)->required(),
         "Path name of a file to write output data into")
        ("process-type", po::value(&target.processType)->required(),
         "Which action to perform for the object. Valid values are Update and Custom.")
        ("obj-key", po::value(&target.objKey)->required(),
         "Unique key of the object to perform an action upon")
        ("obj-type", po::value(&target.objType)->required(), "Type of the object to perform an action upon")
        ("meta-dsn-arch", po::value(&target.metaDsnArch)->default_value("32"),
         "The architecture of the ODBC DSN. Valid values are 32 and 64. Defaults to 32 if not specified.");
    return options;
}

po::positional_options_description BuildPositionalOptions() {
    po::positional_options_description positional;
    for (const char* name : kPositionalOrder) {
        positional.add(name, 1);
    }
    return positional;
}

std::string GetUsageText() {
    CommandLineArguments unused;
    std::ostringstream text;
    text << BuildOptionsDescription(unused);
    return text.str();
}

bool ContainsNoNegativeNumberToken(std::vector<std::string>::const_iterator first,
                                   std::vector<std::string>::const_iterator last) {
    return std::none_of(first, last, IsNegativeNumberToken);
}

// Once one token is a negative number, all tokens get the name of their position, which makes the
// parser take "-5" as a value. With "-5" fifth, position 4 gives "sequence", and the pair becomes
// "--sequence" "-5". Without such a token the line is returned as it came.
std::vector<std::string> RewriteNegativeNumberTokens(std::vector<std::string> tokens,
                                                     const po::positional_options_description& positional) {
    if (ContainsNoNegativeNumberToken(tokens.cbegin(), tokens.cend())) {
        return tokens;
    }
    // name_for_position is defined only for positions below max_total_count, twelve here, so a
    // longer line is refused before the loop.
    if (tokens.size() > positional.max_total_count()) {
        throw po::too_many_positional_options_error();
    }
    std::vector<std::string> named;
    named.reserve(tokens.size() * 2);
    for (size_t position = 0; position < tokens.size(); ++position) {
        named.push_back("--" + positional.name_for_position(static_cast<unsigned>(position)));
        named.push_back(tokens[position]);
    }
    return named;
}

// Expects a whole command line, program name first, and not null. Parsing errors leave as
// boost::program_options exceptions, which ReadCommandLine catches.
CommandLineArguments ParseCommandLine(const char* commandLine) {
    std::vector<std::string> tokens = Orlevant::SplitCommandLine(std::string(commandLine));
    if (tokens.size() < 2) {
        throw po::required_option("process-type");
    }
    tokens.erase(tokens.begin());

    CommandLineArguments arguments;
    const po::options_description options = BuildOptionsDescription(arguments);
    const po::positional_options_description positional = BuildPositionalOptions();
    po::variables_map values;
    po::store(po::command_line_parser(RewriteNegativeNumberTokens(std::move(tokens), positional))
                  .options(options)
                  .positional(positional)
                  .run(),
              values);
    // Asking for help must work without the required options, so notify, which demands them, is
    // skipped; the other fields then keep their initial values.
    if (values.count("help") != 0) {
        arguments.help = true;
    } else {
        po::notify(values);
    }
    return arguments;
}

// Writes the values in the order of kPositionalOrder, on which the positional form depends. No
// program name is put in front, while ParseCommandLine drops the first token, so a line meant for
// it needs one added.
std::string FormatCommandLine(const CommandLineArguments& arguments, bool positional) {
    std::ostringstream line;
    const auto name = [&](const char* option) {
        if (!positional) {
            line << "--" << option << ' ';
        }
    };
    const auto text = [&](const char* option, const std::string& value) {
        name(option);
        line << Quoted(value) << ' ';
    };
    const auto number = [&](const char* option, int value) {
        name(option);
        line << value << ' ';
    };
    text("meta-dsn", arguments.metaDsn);
    text("meta-user-name", arguments.metaUserName);
    text("meta-password", arguments.metaPassword);
    text("meta-schema", arguments.metaSchema);
    number("sequence", arguments.sequence);
    number("event-level", arguments.eventLevel);
    text("work-dir", arguments.workDir);
    text("output-file", arguments.outputFile);
    text("process-type", arguments.processType);
    number("obj-key", arguments.objKey);
    number("obj-type", arguments.objType);
    // Left out when empty, the option gets its default "32" on parsing.
    if (!arguments.metaDsnArch.empty()) {
        text("meta-dsn-arch", arguments.metaDsnArch);
    }
    return line.str();
}

std::string JoinCommandLine(int argc, const char* const* argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        const std::string argument(argv[i]);
        // An empty argument without quotes would vanish between the spaces, white space would
        // split an argument, and a bare quote would be dropped by the splitter. The arguments run,
        // a b and an empty one give: run "a b" "".
        const bool needsQuotes =
            argument.empty() || argument.find_first_of(" \t\n\r\f\v\"") != std::string::npos;
        if (i > 0) {
            line += ' ';
        }
        line += needsQuotes ? Quoted(argument) : argument;
    }
    return line;
}
