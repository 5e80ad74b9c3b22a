// Any bytes as a replay file's payload, sealed with a right header (so edits reach the checks
// behind the checksum), and as a whole file: a replay is refused with one short line, or it is
// read, and what was read writes and reads back as itself.
#include <cstdint>
#include <string>
#include <string_view>

#include "Require.h"
#include "engine/core/Replay.h"

namespace {

void Check(std::string_view bytes) {
    const eng::ReplayRead read = eng::DecodeReplay(bytes);
    if (!read.replay) {
        Require(!read.problem.empty() && read.problem.size() < 200, "no short reason", read.problem);
        Require(read.problem.find('\n') == std::string::npos, "reason of more than one line", read.problem);
        return;
    }
    const std::string again = eng::EncodeReplay(*read.replay);
    const eng::ReplayRead back = eng::DecodeReplay(again);
    Require(back.replay.has_value(), "a replay read does not read back", back.problem);
    Require(eng::EncodeReplay(*back.replay) == again, "a replay read back is another one", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Check(eng::SealReplay(bytes));
    Check(bytes);
    return 0;
}
