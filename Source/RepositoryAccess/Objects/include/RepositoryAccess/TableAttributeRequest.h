// TableAttributeRequest: the request numbers by which object settings are read and written.
#pragma once

// The numbers the table-attribute operations of CVxlMetaCom take (they take them as
// int); a number not listed is refused by every operation.
enum TableAttributeRequest : int {
    RequestParameterNames = 2,
    RequestWhereExtension = 3,
    RequestStatistics1 = 4,
    RequestStatistics5 = 5,
    RequestStatistics6 = 6,
    RequestStatistics7 = 7,
    RequestStatistics8 = 8,
    RequestGenerationSpecExtension = 9,
    RequestStatistics12 = 10,
    RequestAutoAdd = 11,
    RequestTargetText = 12,
    RequestAutoAddProcedure = 13,
    RequestNegatedKeyText = 14,
    RequestConnectorAttributes = 15,
    RequestStorageTokens = 16,
    RequestRepositoryText = 17,
    RequestStatementSeparator = 18,
    RequestCustomGenerationSpecExtension = 19,
    RequestCustomWhereExtension = 20,
    RequestProcedureText = 21,
    RequestProcedureKey = 22,
    RequestIndicatorU = 23,
};
