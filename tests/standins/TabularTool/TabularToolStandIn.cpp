// Stand-in for the suite's tabular-model tool: reads the repository options through environment references
// and writes the audit and error logs in the mode its object name asks for.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* ReferencePrefix = "VXENV~";

struct CommandLine {
    std::map<std::string, std::string> options;  // "--name=value"
    std::vector<std::string> flags;              // "--name"
    std::string objectName;                      // the one argument that is not an option
};

CommandLine Parse(int argc, char** argv) {
    CommandLine line;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        const auto equals = argument.find('=');
        if (argument.rfind("--", 0) != 0) {
            line.objectName = argument;
        } else if (equals == std::string::npos) {
            line.flags.push_back(argument);
        } else {
            line.options[argument.substr(0, equals)] = argument.substr(equals + 1);
        }
    }
    return line;
}

[[noreturn]] void FailLoudly(const std::string& auditLog, const std::string& why) {
    std::cerr << "TABULAR TOOL STAND-IN: " << why << std::endl;
    if (!auditLog.empty()) {
        std::ofstream(auditLog) << "-3\n" << why << "\n";
    }
    std::exit(3);
}

// The value of a "VXENV~NAME~" reference; a plain value means the caller put a
// repository value on the command line, which it must never do.
std::string Resolve(const CommandLine& line, const std::string& option, const std::string& auditLog) {
    const auto found = line.options.find(option);
    if (found == line.options.end()) {
        return {};
    }
    const std::string& value = found->second;
    if (value.rfind(ReferencePrefix, 0) != 0 || value.size() < 8 || value.back() != '~') {
        FailLoudly(auditLog, option + " is not an environment reference: " + value);
    }
    const std::string name = value.substr(6, value.size() - 7);
    const char* resolved = std::getenv(name.c_str());
    return resolved != nullptr ? resolved : "";
}

void RefuseCredentialsOnCommandLine(int argc, char** argv, const std::string& auditLog) {
    for (const char* variable : {"ZARN_META_PWD", "ZARN_META_USER", "ZARN_META_DSN"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        for (int index = 1; index < argc; ++index) {
            if (std::string(argv[index]).find(value) != std::string::npos) {
                FailLoudly(auditLog, std::string("the value of ") + variable + " is on the command line");
            }
        }
    }
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

int main(int argc, char** argv) {
    const CommandLine line = Parse(argc, argv);
    const auto audit = line.options.find("--audit-log");
    const auto detail = line.options.find("--detail-log");
    const std::string auditLog = audit == line.options.end() ? "" : audit->second;
    const std::string errorLog = detail == line.options.end() ? "" : detail->second;
    if (const char* pidFile = std::getenv("VXL_TABTOOL_PID_FILE"); pidFile != nullptr) {
        // Written aside and renamed, so that a reader finds the whole number or no file,
        // even when the tool is ended in between.
        const std::string written = std::string(pidFile) + ".writing";
        std::ofstream(written) << ::getpid() << "\n";
        std::rename(written.c_str(), pidFile);
    }
    RefuseCredentialsOnCommandLine(argc, argv, auditLog);
    if (line.flags.empty() || line.flags.front() != "--environment-meta-options" || auditLog.empty() ||
        errorLog.empty() || line.objectName.empty()) {
        FailLoudly(auditLog, "incomplete command line");
    }
    const std::string action = line.flags.size() > 1 ? line.flags.back() : "";
    const std::string& name = line.objectName;
    const std::string repository = "dsn=" + Resolve(line, "--meta-dsn", auditLog) +
                                   " db=" + Resolve(line, "--meta-database", auditLog) +
                                   " schema=" + Resolve(line, "--meta-schema", auditLog) +
                                   " arch=" + Resolve(line, "--meta-dsn-arch", auditLog) +
                                   " user=" + Resolve(line, "--meta-user", auditLog) +
                                   " password=" + (Resolve(line, "--meta-password", auditLog).empty() ? "unset" : "set") +
                                   " type=" + line.options.at("--meta-db-type");

    if (StartsWith(name, "sleep")) {
        std::this_thread::sleep_for(std::chrono::seconds(30));
        std::ofstream(auditLog) << "1\nFinished after sleeping\n";
        return 0;
    }
    if (StartsWith(name, "noaudit")) {
        std::ofstream(errorLog) << "No audit log written\n";
        return 0;
    }
    std::ofstream auditFile(auditLog);
    if (StartsWith(name, "warn")) {
        auditFile << "\n-1\n\nFinished with warnings\nWarning one\n\nWarning two\n";
    } else if (StartsWith(name, "fail")) {
        auditFile << "-3\nFailed " << action << "\nDeployment failed\n";
        std::ofstream(errorLog) << "Error line one\nError line two\n";
        return 1;
    } else if (StartsWith(name, "badline")) {
        auditFile << "Not a number\nSecond line\n";
    } else {
        auditFile << "1\n" << action << " " << name << "\n" << repository << "\n";
    }
    return 0;
}
