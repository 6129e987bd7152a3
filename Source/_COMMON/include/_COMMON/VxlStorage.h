// structVxlStorage: the storage properties of one table, with its options and Hive part.
#pragma once

#include <map>

#include "Platform/Mfc/CString.h"

// The table's storage option text and what is parsed from it.
struct structVxlStorageOptions {
    CString text;
    int vardecimal = 0;
    int volatileTable = 0;
    int append = 0;
    int compress = 0;
    CString indexBuildLog;
    CString dataCompression;
    CString orientation;
    int compressionLevel = 0;
    CString seqOption;
    int isPartitioned = 0;
};

// The Hive and tabular settings kept in a table's storage token string.
struct structVxlHiveStorage {
    CString text;
    int external = 0;
    CString externalLocation;
    int clustered = 0;
    int buckets = 0;
    int skewed = 0;
    int skewDirection = 0;
    CString skewValues;
    int firstRowIsHeader = 0;
    int tabularProcessingType = 0;
    int tabularHidden = 0;
    int native = 1;
    CString storeFormat;
    CString storeClass;
    CString storeClassSerDeProps;
    CString fileFormat;
    CString inputFormatClass;
    CString outputFormatClass;
    CString fieldDelimiter;
    CString escapeChar;
    CString nullValue;
    CString lineDelimiter;
    CString serDeName;
    CString serDeProps;
    CString rowFormatProps;
    std::map<CString, CString> tableProperties;  // by name, byte order
};

// A caller sets dbType (0: the repository's type), objKey and objType and hands the
// record to the storage reader. A plain value: copies share nothing.
struct structVxlStorage {
    bool loaded = false;
    int dbType = 0;
    int objKey = 0;
    int objType = 0;
    structVxlStorageOptions options;
    CString postFix;
    int initialKb = 0;
    int nextKb = 0;
    int minExtents = 0;
    int maxExtents = 0;
    int pctIncrease = 0;
    int pctFree = 0;
    CString bufferPool;
    bool multiset = false;
    bool fallback = false;
    CString dataBlockSize;
    int indexKey = 0;
    int indexPresent = 0;
    CString indexKindText;
    int indexUnique = 0;
    CString indexName;
    CString indexColumns;
    CString distributionKind;
    CString distributionColumns;
    CString organizeColumns;
    CString partFunction;
    CString partScheme;
    CString indexSpace;
    // Room for texts a later reader may fill; the storage reader leaves them empty.
    CString spareTexts[4];
    // Comma-separated column names of a partitioned, clustered or skewed Hive table;
    // the storage reader appends to them and never clears them.
    CString hivePartitionColumns;
    CString hiveClusterColumns;
    CString hiveSortColumns;
    CString hiveSkewColumns;
    structVxlHiveStorage hive;
};
