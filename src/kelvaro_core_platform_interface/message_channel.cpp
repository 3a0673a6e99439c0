/*
 * Routes calls between program and companion through two handler tables keyed by channel name, one
 * for each direction. MessageChannel binds a name to a messenger: its calls go to the native
 * table, while the handler it installs goes into the program table. A handler's exception passes
 * through the awaited call to the caller.
 */
#include "kelvaro_core_platform_interface/message_channel.h"

#include <utility>

namespace kelvaro {

// The base class is initialized before the members, so its text is built while the parameters are
// still whole; only then are they moved out.
ChannelErrorReply::ChannelErrorReply(QString code, QString message, ChannelValue details)
    : std::runtime_error(("ChannelErrorReply(" + code + ", " + message + ")").toStdString()),
      code(std::move(code)),
      message(std::move(message)),
      details(std::move(details)) {}

MissingChannelHandlerError::MissingChannelHandlerError(QString channel, QString method)
    : std::runtime_error(("No implementation found for method " + method + " on channel " + channel).toStdString()),
      channel(std::move(channel)),
      method(std::move(method)) {}

std::shared_ptr<ChannelMessenger> ChannelMessenger::shared() {
    static const auto messenger = std::make_shared<ChannelMessenger>();
    return messenger;
}

void ChannelMessenger::setNativeHandler(const QString& channel, MethodCallHandler handler) {
    if (handler)
        _native.insert(channel, std::move(handler));
    else
        _native.remove(channel);
}

void ChannelMessenger::setProgramHandler(const QString& channel, MethodCallHandler handler) {
    if (handler)
        _program.insert(channel, std::move(handler));
    else
        _program.remove(channel);
}

QCoro::Task<ChannelValue> ChannelMessenger::callNative(QString channel, QString method, ChannelValue arguments) {
    // A copy: the handler may be replaced while this call runs.
    MethodCallHandler handler = _native.value(channel);
    if (!handler) throw MissingChannelHandlerError(channel, method);
    co_return co_await handler(std::move(method), std::move(arguments));
}

QCoro::Task<ChannelValue> ChannelMessenger::callProgram(QString channel, QString method, ChannelValue arguments) {
    MethodCallHandler handler = _program.value(channel);
    // An unknown name yields an empty function, which must be caught here because calling one
    // throws std::bad_function_call.
    if (!handler) co_return ChannelValue();
    co_return co_await handler(std::move(method), std::move(arguments));
}

MessageChannel::MessageChannel(QString name, std::shared_ptr<ChannelMessenger> messenger)
    : _name(std::move(name)), _messenger(std::move(messenger)) {}

// Not a coroutine itself: callNative copies the method name into its own parameter, so the
// reference need not outlive this call.
QCoro::Task<ChannelValue> MessageChannel::invokeMethod(const QString& method, ChannelValue arguments) const {
    return _messenger->callNative(_name, method, std::move(arguments));
}

void MessageChannel::setMethodCallHandler(MethodCallHandler handler) const {
    // The table has one place per name, so this replaces a handler set through another
    // MessageChannel with the same name and messenger.
    _messenger->setProgramHandler(_name, std::move(handler));
}

}  // namespace kelvaro
