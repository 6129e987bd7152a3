// The road's parameters: each test database through each architecture.
#include "RoadFixture.h"

#include <ostream>

namespace VxlTest {

std::vector<RoadParameter> RoadParameters() {
    std::vector<RoadParameter> parameters;
    for (const auto& source : TestDataSources()) {
        for (const char* architecture : {"64", "32"}) {
            parameters.push_back({source, architecture});
        }
    }
    return parameters;
}

std::vector<RoadParameter> SqliteRoads() {
    std::vector<RoadParameter> roads;
    for (const auto& road : RoadParameters()) {
        if (road.source.database == TestDatabase::Sqlite) {
            roads.push_back(road);
        }
    }
    return roads;
}

std::vector<RoadParameter> PostgresRoads(const std::string& architecture) {
    std::vector<RoadParameter> roads;
    for (const auto& road : RoadParameters()) {
        if (road.source.database == TestDatabase::PostgreSql &&
            (architecture.empty() || road.architecture == architecture)) {
            roads.push_back(road);
        }
    }
    return roads;
}

void PrintTo(const RoadParameter& parameter, std::ostream* out) {
    *out << DataSourceName(parameter.source) << "_" << parameter.architecture;
}

std::string RoadParameterName(const ::testing::TestParamInfo<RoadParameter>& parameter) {
    return DataSourceName(parameter.param.source) + "_" + parameter.param.architecture;
}

}  // namespace VxlTest
