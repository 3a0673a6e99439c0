#pragma once
// A document whose root is an object, read without building it whole: the caller chooses root
// members (an object or an array) whose own members are handed over one at a time, each built
// alone in a storage reused for the next, so a log of megabytes never lives twice in memory.
// The other root members are built whole and handed over as they end. The text is checked as
// json::parse checks it (the same parser, numbers read exactly, the same nesting limit).

#include "foundation/json_io.h"

#include <span>
#include <string_view>

namespace kelvaro::json {

class StreamedObjectReader {
public:
    virtual ~StreamedObjectReader() = default;

    // Whether the members of the root member with that key, an object or an array as isObject
    // says, are handed over one by one.
    virtual bool streams(std::string_view key, bool isObject) = 0;
    // A streamed root member begins.
    virtual void onStreamBegin(std::string_view key, bool isObject) = 0;
    // One member of the streamed container (an empty key in an array). The value and its
    // storage are reused once the call returns.
    virtual void onStreamedMember(std::string_view key, value& member) = 0;
    // A root member that is not streamed, under the same terms.
    virtual void onMember(std::string_view key, value& member) = 0;
    // The root is no object.
    virtual void onOtherRoot(value& root) = 0;
};

// JsonFormatError("invalid JSON ...") on malformed text or nesting beyond maxDepth; what the
// reader throws passes through.
void readStreamed(std::string_view text, StreamedObjectReader& reader, std::size_t maxDepth = kMaxDocumentDepth);
// The same over a text given in pieces, read as if they were one.
void readStreamed(std::span<const std::string_view> pieces, StreamedObjectReader& reader,
                  std::size_t maxDepth = kMaxDocumentDepth);

}  // namespace kelvaro::json
