// The frame of every QRA method: exceptions of the client turned into a false result and a text.
#pragma once

#include <exception>
#include <utility>

#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/QraLastErrorException.h"

// Runs body (which returns the method's result); any failure it throws leaves its
// text in error and gives false. Besides the client's own failures this catches
// the URI library's and the UTF-8 conversion's exceptions, so no exception leaves
// the repository core's non-throwing methods. A console has no wait cursor to show.
template <typename Body>
bool RunQraCall(CString& error, Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (const Orlevant::QRA::LastErrorException& failure) {
        error = failure.message;
    } catch (const std::exception& failure) {
        error = failure.what();
    }
    return false;
}
