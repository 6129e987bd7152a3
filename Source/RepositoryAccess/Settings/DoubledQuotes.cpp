// Checking texts whose single quotes the caller has already doubled.
#include "RepositoryAccess/DoubledQuotes.h"

bool HasUndoubledQuote(const CString& text) {
    int run = 0;
    for (const char ch : text.str()) {
        if (ch == '\'') {
            ++run;
            continue;
        }
        if (run % 2 != 0) {
            return true;
        }
        run = 0;
    }
    return run % 2 != 0;
}

CString QuotesUndoubled(CString text) {
    text.Replace("''", "'");
    return text;
}
