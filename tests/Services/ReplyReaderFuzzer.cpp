// Fuzz target: any bytes as the reply of a service, read whole and in pieces, under small and real bounds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ReplyReader.h"
#include "Services/HttpTransport.h"

using namespace Orlevant::HttpClient;

namespace {

// What the reader made of the bytes: the reply, or the text of its failure.
struct Outcome {
    bool read = false;
    std::string failure;
    Reply reply;
    std::size_t taken = 0;  // the bytes fed up to the one that made the reply whole
};

Outcome ReadAll(std::size_t headerLimit, std::size_t bodyLimit, const std::vector<std::string_view>& pieces) {
    Outcome outcome;
    ReplyReader reader(headerLimit, bodyLimit);
    try {
        bool whole = false;
        for (const std::string_view piece : pieces) {
            outcome.taken += piece.size();
            if ((whole = reader.Feed(piece))) {
                break;
            }
        }
        outcome.read = whole || reader.FeedEnd();
        outcome.reply = reader.Take();
    } catch (const ReplyError& error) {
        outcome.failure = error.what();
        if (outcome.failure.empty()) {
            std::abort();
        }
    }
    return outcome;
}

bool Same(const Outcome& one, const Outcome& other) {
    return one.read == other.read && one.failure == other.failure && one.reply.status == other.reply.status &&
           one.reply.reason == other.reply.reason && one.reply.fields == other.reply.fields &&
           one.reply.body == other.reply.body;
}

}  // namespace

// The first byte chooses the bounds and where the rest is cut: however the bytes
// arrive, the outcome is the same, and a reply read keeps within its bounds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool small = (data[0] & 1) != 0;
    const std::size_t headerLimit = small ? 64 + (data[0] >> 1) : MaxReplyHeaderBytes;
    const std::size_t bodyLimit = small ? 32 + (data[0] >> 2) : MaxReplyBodyBytes;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string_view> pieces;
    const std::size_t step = 1 + (data[0] >> 3);
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        pieces.push_back(bytes.substr(at, step));
    }
    const Outcome whole = ReadAll(headerLimit, bodyLimit, {bytes});
    const Outcome cut = ReadAll(headerLimit, bodyLimit, pieces);
    if (!Same(whole, cut)) {
        std::abort();
    }
    // A byte at a time tells exactly where the reply ended: all it took besides the
    // body is framing, which keeps within the header bound.
    std::vector<std::string_view> single;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        single.push_back(bytes.substr(at, 1));
    }
    const Outcome byBytes = ReadAll(headerLimit, bodyLimit, single);
    if (!Same(whole, byBytes) || (byBytes.read && byBytes.taken - byBytes.reply.body.size() > headerLimit)) {
        std::abort();
    }
    if (whole.read && (whole.reply.body.size() > bodyLimit || whole.reply.status < 200 || whole.reply.status > 999)) {
        std::abort();
    }
    return 0;
}
