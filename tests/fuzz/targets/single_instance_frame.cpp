// The bytes a second start sends to the running program: a length, then a link.
#include "fuzz/fuzz_target.h"
#include "gui/shell/single_instance.h"

using namespace kelvaro;

KELVARO_FUZZ_TARGET(single_instance_frame) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const SingleInstanceFrameRead read = readSingleInstanceFrame(bytes);
    if (read.status == SingleInstanceFrameRead::Status::complete) {
        KELVARO_FUZZ_CHECK(read.consumed <= bytes.size());
        KELVARO_FUZZ_CHECK(read.message.toUtf8().size() <= SingleInstanceServer::kMaxMessageBytes);
        // What was taken is exactly what the sender writes for that message.
        const QByteArray expected = singleInstanceFrame(read.message);
        KELVARO_FUZZ_CHECK(QByteArrayView(expected) == bytes.first(read.consumed));
    }
    // Every message a start can send within the limit reads back whole.
    const QString message = fuzz::asQString(data, size);
    const QByteArray sent = singleInstanceFrame(message);
    const SingleInstanceFrameRead back = readSingleInstanceFrame(sent);
    if (message.toUtf8().size() <= SingleInstanceServer::kMaxMessageBytes) {
        KELVARO_FUZZ_CHECK(back.status == SingleInstanceFrameRead::Status::complete);
        KELVARO_FUZZ_CHECK(back.message == message && back.consumed == sent.size());
    } else {
        KELVARO_FUZZ_CHECK(back.status == SingleInstanceFrameRead::Status::refused);
    }
    return 0;
}
