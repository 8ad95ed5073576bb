#pragma once
// Answers whose head says more than once, or in more than one way, where the body ends, and answers that
// do not bring the body as it was asked for. The HTTP client and the two programs that use it (the
// download program's list and files, the start-up update check) run the tables through the loopback
// server. Each taken body starts with a date, so the update check takes it as the server's date; an
// answer that is not readable must leave nothing taken anywhere.
#include "LoopbackHttpServer.h"
#include "platform/HttpClient.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QPair>

namespace testsupport {

// Under the whole-body rule (the download program): the client's refusal and the line the download
// program shows for it, "%1" standing for the file's name; code 0 when the body is kept. A body cut
// short is `incomplete`: the download program names such a file as incomplete instead of showing the
// line, which the server list, asked for again on the other server, still shows.
struct WholeBodyOutcome {
    int code = 0;
    const char* line = "";
    bool incomplete = false;
};

struct FramingCase {
    const char* name;
    QList<QPair<QByteArray, QByteArray>> headers; // the whole head after the status line, as sent
    QByteArray sent;                              // everything after the head; then the connection closes
    bool readable;
    QByteArray body; // the body taken, when readable
    qint64 length;   // the Content-Length it was read by; -1: none (chunks, or the close)
    WholeBodyOutcome whole;

    HttpRoute route() const
    {
        HttpRoute r;
        r.headers = headers;
        r.body = sent;
        r.contentLength = false; // no length of the server's own: the head is the case's alone
        return r;
    }
};

inline const char* const LengthInDoubtInfo = "The server's answer leaves the length of its body in doubt";

inline WholeBodyOutcome lengthInDoubt()
{
    return {platform::HttpClient::LengthInDoubt, "The server's answer leaves the length of %1 in doubt"};
}
inline WholeBodyOutcome endNotSaid() { return {platform::HttpClient::EndNotSaid, "The server did not say where %1 ends"}; }
inline WholeBodyOutcome encodedAs(const char* line) { return {platform::HttpClient::BodyEncoded, line}; }
inline const char* const EncodedGzip = "%1 came encoded (gzip) although it was not asked for";

inline QList<FramingCase> framingCases()
{
    using Header = QPair<QByteArray, QByteArray>;
    const QByteArray date = "2099-01-01"; // 10 bytes
    const QByteArray chunks = "a\r\n2099-01-01\r\n0\r\n\r\n";
    const auto length = [](const QByteArray& value) { return Header("Content-Length", value); };
    const auto coding = [](const QByteArray& value) { return Header("Transfer-Encoding", value); };
    const auto unreadable = [&](const char* name, QList<Header> headers) {
        return FramingCase{name, headers, date, false, {}, -1, lengthInDoubt()};
    };
    const WholeBodyOutcome kept;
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
        {"the same length on two lines", {length("10"), length("10")}, date + " and more", true, date, 10, kept},
        {"the same length twice in a list", {length("10,10")}, date + " and more", true, date, 10, kept},
        {"a length with leading zeros", {length("00000000000000000000010")}, date + " and more", true, date, 10, kept},
        {"chunked with a wrong length beside it", {length("4"), coding("chunked")}, chunks, true, date, -1, kept},
        {"a chunk size with twenty leading zeros", {coding("chunked")},
         QByteArray(20, '0') + "a\r\n2099-01-01\r\n0\r\n\r\n", true, date, -1, kept},
        {"chunk extensions and a trailer", {coding("chunked")},
         "6;name=\"value\"\r\n2099-0\r\n4 ; x\r\n1-01\r\n0;last\r\nX-Checksum: 1\r\n\r\n", true, date, -1, kept},
        {"gzip, then chunked", {coding("gzip, chunked"), length("4")}, chunks, true, date, -1, encodedAs(EncodedGzip)},
        {"gzip and chunked on two lines", {{"transfer-encoding", "gzip"}, {"TRANSFER-ENCODING", "Chunked"}}, chunks,
         true, date, -1, encodedAs(EncodedGzip)},
        {"chunked, then gzip: up to the close", {coding("chunked, gzip"), length("4")}, date + " to the close", true,
         date + " to the close", -1, encodedAs(EncodedGzip)},
        {"chunked and gzip on two lines: up to the close", {coding("chunked"), coding("gzip")}, date + " to the close",
         true, date + " to the close", -1, encodedAs(EncodedGzip)},
        {"identity: up to the close", {coding("identity"), length("4")}, date + " to the close", true,
         date + " to the close", -1, endNotSaid()},
    };
}

// Answers that only the whole-body rule refuses (or, for the first rows, keeps): a body whose end was
// never seen, one that came encoded although nothing but the body as it is was asked for, and a part of
// it. Each is sent as a file would be, and must be kept whole or not at all.
struct WholeBodyCase {
    const char* name;
    HttpRoute route;
    QByteArray body; // what is kept, when it is
    WholeBodyOutcome whole;
};

inline QList<WholeBodyCase> wholeBodyCases()
{
    using Header = QPair<QByteArray, QByteArray>;
    const QByteArray date = "2099-01-01";
    const auto route = [](QList<Header> headers, QByteArray body, bool length = true) {
        HttpRoute r;
        r.headers = headers;
        r.body = body;
        r.contentLength = length;
        return r;
    };
    QList<WholeBodyCase> cases;
    cases.append({"a length that is met", route({}, date), date, {}});
    cases.append({"content coding identity", route({{"Content-Encoding", "identity"}}, date), date, {}});

    // Without a length the end of the connection is the only end, and a reset looks just like a close.
    cases.append({"no length: the body runs to the close", route({}, date, false), {}, endNotSaid()});
    HttpRoute resetAfterHalf = route({}, date + QByteArray(1990, 'x'), false);
    resetAfterHalf.resetAfterBytes = 1000;
    cases.append({"no length: half the file, then a reset", resetAfterHalf, {}, endNotSaid()});
    const WholeBodyOutcome closed{int(QNetworkReply::RemoteHostClosedError),
                                  "Error: 2\r\nDescription: The server closed the connection", true};
    HttpRoute lengthThenReset = route({}, date + QByteArray(1990, 'x'));
    lengthThenReset.resetAfterBytes = 1000;
    cases.append({"a length: half the file, then a reset", lengthThenReset, {}, closed});
    HttpRoute chunksThenReset = route({}, {});
    chunksThenReset.chunked = true;
    chunksThenReset.pieces = {date + QByteArray(990, 'x'), QByteArray(1000, 'y')};
    chunksThenReset.resetAfterBytes = 1200;
    cases.append({"chunked: half the file, then a reset", chunksThenReset, {}, closed});

    // gzip of the date, as a server that compresses whatever it sends would send it.
    const QByteArray gzipped("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\x33\x32\xb0\xb4\xd4\x35\x30\x04\x22\x00\xa6\x80"
                             "\x4d\xea\x0a\x00\x00\x00",
                             28);
    cases.append({"content coding gzip", route({{"Content-Encoding", "gzip"}}, gzipped), {}, encodedAs(EncodedGzip)});
    cases.append({"content codings identity and gzip", route({{"Content-Encoding", "identity, GZIP"}}, gzipped), {},
                  encodedAs(EncodedGzip)});
    cases.append({"transfer coding gzip alone", route({{"Transfer-Encoding", "gzip"}}, gzipped, false), {},
                  encodedAs(EncodedGzip)});
    const QByteArray inner = "a\r\n" + date + "\r\n0\r\n\r\n"; // 20 bytes
    cases.append({"chunked twice", route({{"Transfer-Encoding", "chunked, chunked"}}, "14\r\n" + inner + "\r\n0\r\n\r\n", false),
                  {}, encodedAs("%1 came encoded (chunked) although it was not asked for")});
    cases.append({"an empty transfer coding", route({{"Transfer-Encoding", ""}}, date), {}, lengthInDoubt()});
    HttpRoute old = route({}, {});
    old.version = "HTTP/1.0";
    old.chunked = true;
    old.pieces = {date};
    cases.append({"chunked in an HTTP/1.0 answer", old, {}, lengthInDoubt()});

    HttpRoute partial = route({{"Content-Range", "bytes 0-4/10"}}, date.left(5));
    partial.status = 206;
    partial.reason = "Partial Content";
    cases.append({"206: half the file", partial, {}, {platform::HttpClient::PartialContent, "The server sent only part of %1"}});
    HttpRoute nothing = route({}, {});
    nothing.status = 204;
    nothing.reason = "No Content";
    cases.append({"204: no file", nothing, {},
                  {platform::HttpClient::NotTheBody, "The server answered 204 instead of sending %1"}});
    return cases;
}

} // namespace testsupport
