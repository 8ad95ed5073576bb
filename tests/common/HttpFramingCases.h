#pragma once
// Answers whose head says more than once, or in more than one way, where the body ends: the HTTP client
// and the two programs that use it (the download program's file download, the start-up update check)
// run the one table through the loopback server. Each taken body starts with a date, so the update check
// takes it as the server's date; an answer that is not readable must leave nothing taken anywhere.
#include "LoopbackHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QPair>

namespace testsupport {

struct FramingCase {
    const char* name;
    QList<QPair<QByteArray, QByteArray>> headers; // the whole head after the status line, as sent
    QByteArray sent;                              // everything after the head; then the connection closes
    bool readable;
    QByteArray body; // the body taken, when readable
    qint64 length;   // the Content-Length it was read by; -1: none (chunks, or the close)

    HttpRoute route() const
    {
        HttpRoute r;
        r.headers = headers;
        r.body = sent;
        r.contentLength = false; // no length of the server's own: the head is the case's alone
        return r;
    }
};

// "The server's answer could not be read": an unreadable answer is a failed transfer.
inline const char* const UnreadableAnswer = "The server's answer could not be read";

inline QList<FramingCase> framingCases()
{
    using Header = QPair<QByteArray, QByteArray>;
    const QByteArray date = "2099-01-01"; // 10 bytes
    const QByteArray chunks = "a\r\n2099-01-01\r\n0\r\n\r\n";
    const auto length = [](const QByteArray& value) { return Header("Content-Length", value); };
    const auto coding = [](const QByteArray& value) { return Header("Transfer-Encoding", value); };
    const auto unreadable = [&](const char* name, QList<Header> headers) {
        return FramingCase{name, headers, date, false, {}, -1};
    };
    return {
        unreadable("two lengths, the shorter first", {length("4"), length("10")}),
        unreadable("two lengths, the longer first, in another letter case", {length("10"), {"content-LENGTH", "4"}}),
        unreadable("a list of two lengths", {length("10, 4")}),
        unreadable("a length with a sign", {length("+10")}),
        unreadable("a negative length", {length("-1")}),
        unreadable("a space inside a length", {length("1 0")}),
        unreadable("a hexadecimal length", {length("0xA")}),
        unreadable("an empty length", {length("")}),
        unreadable("a length of 30 digits", {length("1" + QByteArray(29, '0'))}),
        {"the same length on two lines", {length("10"), length("10")}, date + " and more", true, date, 10},
        {"the same length twice in a list", {length("10,10")}, date + " and more", true, date, 10},
        {"chunked with a wrong length beside it", {length("4"), coding("chunked")}, chunks, true, date, -1},
        {"gzip, then chunked", {coding("gzip, chunked"), length("4")}, chunks, true, date, -1},
        {"gzip and chunked on two lines", {{"transfer-encoding", "gzip"}, {"TRANSFER-ENCODING", "Chunked"}}, chunks,
         true, date, -1},
        {"chunked, then gzip: up to the close", {coding("chunked, gzip"), length("4")}, date + " to the close", true,
         date + " to the close", -1},
        {"chunked and gzip on two lines: up to the close", {coding("chunked"), coding("gzip")}, date + " to the close",
         true, date + " to the close", -1},
        {"identity: up to the close", {coding("identity"), length("4")}, date + " to the close", true,
         date + " to the close", -1},
    };
}

} // namespace testsupport
