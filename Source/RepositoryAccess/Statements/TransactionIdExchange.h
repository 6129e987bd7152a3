// TransactionIdExchange: a transaction opened, its id asked and a caller's text run, in one exchange with the server.
#pragma once

#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/CVxlMetaCom.h"

// The statement that tells the id of the transaction it runs in, as txid_status() takes it.
inline constexpr const char* kTransactionIdQuery = "SELECT txid_current()";

// Sends begin (the statement that opens a transaction), kTransactionIdQuery and
// then call.sql, unless withCallText is false, as one execution of call.send;
// PostgreSQL's driver sends a text of several statements, its parameters too, in
// one message. Reads the id into transactionId (empty when it was not told) and
// leaves the statement where call.sql alone would have left it: at its first
// result, with call.read done, and its result code; or past begin's results when
// no text of the caller's follows.
SQLRETURN SendWithTransactionId(const CVxlMetaCom::StatementCall& call, const CString& begin, bool withCallText,
                                CString& transactionId);
