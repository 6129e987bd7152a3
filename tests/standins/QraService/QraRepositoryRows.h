// Repository rows that point a connection at the stand-in QRA service and give the secret it checks.
#pragma once

#include <string>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ConnectorAttributes.h"
#include "StandInQraService.h"
#include "TestRepository.h"

namespace VxlTest {

// The secret both the repository and the stand-in service hold.
inline const Orlevant::HttpClient::SharedSecret QraTestSecret(std::string("repository-secret"), 21);

// Stores the secret row (key 0, type 'Z') the repository core signs with.
inline void StoreQraSecret(DirectConnection& db) {
    db.Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = 0 AND ta_type = 'Z'");
    db.Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_val_1, ta_text_1) VALUES (0, 'Z', 21, "
               "'repository-secret')");
}

inline void RemoveQraRows(DirectConnection& db, int connectKey) {
    db.Execute("DELETE FROM vx_table_attributes WHERE (ta_obj_key = 0 AND ta_type = 'Z') OR (ta_obj_key = " +
               std::to_string(connectKey) + " AND ta_type = 'B')");
}

// Points the connection at the service on 127.0.0.1 under base path "qra".
inline bool PointAtService(CVxlMetaCom& meta, int connectKey, const Orlevant::Testing::StandInQraService& service) {
    return meta.SetQraConnectionSettings(connectKey,
                                         {"127.0.0.1", std::to_string(service.Port()).c_str(), "qra", ""});
}

}  // namespace VxlTest
