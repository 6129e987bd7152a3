// structVxlObject: one repository object as readers, generators and the executor see it.
#pragma once

#include "Platform/Mfc/CString.h"

// A plain value: copies copy every text, nothing is shared. Numbers not yet
// determined start at -1 where 0 would be a meaningful value.
struct structVxlObject {
    bool loaded = false;
    int existsInTarget = -1;
    int objKey = 0;
    int objType = 0;
    int connectKey = 0;
    int targetKey = 0;
    int dbType = -1;
    int effectiveDbType = -1;
    CString terminator;
    CString typeName;
    CString name;
    CString shortName;
    CString displayName;
    CString description;
    CString database;
    CString tempDatabase;
    CString schema;
    CString owner;
    CString tablespace;
    CString tablespace2;
    CString qualifiedName;
    CString sqlName;
    CString schemaQualifiedName;
    bool usesSequence = false;
    CString sequenceName;
    CString qualifiedSequenceName;
    CString artificialKeyColumn;
    CString artificialKeyDataType;
    int getKey = 0;
    int buildKey = 0;
    int updateKey = 0;
    int scriptKey = 0;
    int extraKey = 0;
    CString typeInd;
    bool historyFlag = false;
    bool rangedFlag = false;
    bool isView = false;
    CString doc[16];
    int parentKey = -1;
    int parentType = -1;
    CString parentName;
    CString parentTypeInd;

    // The key member that a procedure role letter names: "F" and "G" the get key,
    // "B" the build key, anything else the update key.
    static int structVxlObject::*ProcedureKeyMember(const CString& letter) {
        if (letter == "F" || letter == "G") {
            return &structVxlObject::getKey;
        }
        if (letter == "B") {
            return &structVxlObject::buildKey;
        }
        return &structVxlObject::updateKey;
    }
};
