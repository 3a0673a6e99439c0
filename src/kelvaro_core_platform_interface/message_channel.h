#pragma once
// In-process message channels between the program and the native companion. A call is a
// method name and one argument value; the answer is one value or an error reply. Both ends
// meet in a ChannelMessenger: the native side installs one handler per channel name, the
// program side installs the handler of the calls the native side sends back.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace kelvaro {

// Values carried by a channel: none (an invalid QVariant or a nullptr), bool, integers, double,
// QString, QByteArray, lists (QVariantList) and maps with text keys (QVariantMap).
using ChannelValue = QVariant;
using ChannelMap = QVariantMap;
using ChannelList = QVariantList;

// The companion proper, and the channel of the application's own runner.
inline const QString kKelvaroCoreChannel = QStringLiteral("kelvaro_core_windows");
inline const QString kKelvaroPlatformChannel = QStringLiteral("kelvaro_platform_channel");

// The error reply of a handler.
class ChannelErrorReply : public std::runtime_error {
public:
    explicit ChannelErrorReply(QString code, QString message = {}, ChannelValue details = {});
    const QString code;
    const QString message;
    const ChannelValue details;
};

// A call on a channel that has no handler on the other side.
class MissingChannelHandlerError : public std::runtime_error {
public:
    MissingChannelHandlerError(QString channel, QString method);
    const QString channel;
    const QString method;
};

// Handles one call; may answer with a value, throw ChannelErrorReply, or fail otherwise.
using MethodCallHandler = std::function<QCoro::Task<ChannelValue>(QString method, ChannelValue arguments)>;

class ChannelMessenger {
public:
    // The process's messenger, where the companion registers at start-up.
    static std::shared_ptr<ChannelMessenger> shared();

    // An empty handler removes the one installed.
    void setNativeHandler(const QString& channel, MethodCallHandler handler);
    void setProgramHandler(const QString& channel, MethodCallHandler handler);
    bool hasNativeHandler(const QString& channel) const { return _native.contains(channel); }
    bool hasProgramHandler(const QString& channel) const { return _program.contains(channel); }

    // Program to native: fails with MissingChannelHandlerError when nobody answers.
    QCoro::Task<ChannelValue> callNative(QString channel, QString method, ChannelValue arguments);
    // Native to program: without a program handler the call is dropped and answers none.
    QCoro::Task<ChannelValue> callProgram(QString channel, QString method, ChannelValue arguments);

private:
    QHash<QString, MethodCallHandler> _native;
    QHash<QString, MethodCallHandler> _program;
};

// The program's end of one named channel.
class MessageChannel {
public:
    explicit MessageChannel(QString name, std::shared_ptr<ChannelMessenger> messenger = ChannelMessenger::shared());

    const QString& name() const { return _name; }
    const std::shared_ptr<ChannelMessenger>& messenger() const { return _messenger; }

    QCoro::Task<ChannelValue> invokeMethod(const QString& method, ChannelValue arguments = {}) const;
    // Installs the handler of the calls that the native side sends on this channel.
    void setMethodCallHandler(MethodCallHandler handler) const;

private:
    QString _name;
    std::shared_ptr<ChannelMessenger> _messenger;
};

}  // namespace kelvaro
