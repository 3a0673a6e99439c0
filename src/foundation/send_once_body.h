#pragma once
// A request body the network layer can read only once. On HTTP/1.1 Qt sends a request again by
// itself when the connection closes before the answer, and the server then acts twice on one
// request (an event stored twice). Once any byte was read the body cannot be rewound, so that
// second sending fails instead; the caller sees a transport failure, as for any lost answer.
// Before the first byte it still rewinds, for a connection that failed before the request left.
// Post it with its length and QNetworkRequest::DoNotBufferUploadDataAttribute, or the network
// layer reads it into a buffer of its own, which it rewinds.

#include <QByteArray>
#include <QIODevice>

namespace kelvaro {

class SendOnceBody final : public QIODevice {
public:
    explicit SendOnceBody(QByteArray data);
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return _data.size() - _position + QIODevice::bytesAvailable(); }
    bool reset() override { return !_started; }

protected:
    qint64 readData(char* out, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray _data;
    qint64 _position = 0;
    bool _started = false;
};

}  // namespace kelvaro
