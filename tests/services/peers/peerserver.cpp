/*
 * Runs a gSOAP server on the loopback for tests. serve reads the arguments, binds a port the
 * system picks and prints it, then accepts and serves one connection at a time until an accept
 * times out or standard input closes. Each operation handler builds a Record, whose destructor
 * appends one JSON line to the record file named by the first argument. HTTP GETs go to serveWsdl,
 * which answers "?wsdl" requests from the path-to-file map. cutAnswerAfter swaps the context's
 * fsend for cuttingSend, and serve restores the saved sender after every call, so a cut reaches
 * only the answer it was set for.
 */
#include "peerserver.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace peer {

namespace {

// Set once by serve from argv[1]; every Record destructor appends to this file.
std::string g_recordFile;
std::map<std::string, std::string> g_wsdl; // path -> file
// The shared state of cutAnswerAfter and cuttingSend: the byte budget, the bytes passed on so far
// and the sender being wrapped. It is global, so it serves one answer at a time, as the sequential
// accept loop in serve does.
size_t g_cutAfter = 0;
size_t g_sent = 0;
int (*g_send)(struct soap *, const char *, size_t) = nullptr;

std::string jsonString(const std::string &value)
{
    std::string out = "\"";
    for (unsigned char c : value) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// Passes bytes on until g_cutAfter bytes in all have gone, then reports SOAP_EOF so gSOAP stops
// writing. With a budget of 1024, a first chunk of 800 goes whole (sent 800), and a second chunk
// of 500 is trimmed to 224, which reaches 1024. Any later chunk gets SOAP_EOF at once.
int cuttingSend(struct soap *soap, const char *data, size_t size)
{
    if (g_sent >= g_cutAfter)
        return SOAP_EOF;
    const size_t part = std::min(size, g_cutAfter - g_sent);
    g_sent += part;
    const int result = g_send(soap, data, part);
    // The socket is shut both ways only after the trimmed part went out, so the client receives
    // exactly the budget and then the end of the stream.
    if (result == SOAP_OK && g_sent >= g_cutAfter) {
        ::shutdown(soap->socket, SHUT_RDWR);
        return SOAP_EOF;
    }
    return result;
}

// Answers an HTTP GET only when the query is exactly "wsdl" and the part before "?" was given as
// PATH; "/soap/IPQD?wsdl" looks up "/soap/IPQD". Anything else gets 404.
int serveWsdl(struct soap *soap)
{
    std::string path = soap->path;
    const size_t query = path.find('?');
    if (query == std::string::npos || path.compare(query + 1, std::string::npos, "wsdl") != 0)
        return 404;
    const auto found = g_wsdl.find(path.substr(0, query));
    if (found == g_wsdl.end())
        return 404;
    std::ifstream file(found->second, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    const std::string body = content.str();
    soap->http_content = "text/xml; charset=utf-8";
    // The file is sent raw after the header, because it is already XML. If any step fails, the
    // socket is closed and the error code is returned.
    if (soap_response(soap, SOAP_FILE) || soap_send_raw(soap, body.data(), body.size()) || soap_end_send(soap))
        return soap_closesock(soap);
    return SOAP_OK;
}

} // namespace

// soap->action is null when the request carried no SOAP action; an empty string is recorded then.
Record::Record(struct soap *soap, const char *operation)
    : m_operation(operation)
    , m_action(soap->action ? soap->action : "")
{
}

// Runs when the handler's record goes out of scope, so there is one line per call. m_values is a
// map, so keys come out sorted by path. Values are already JSON literals and are written unquoted.
Record::~Record()
{
    std::ofstream out(g_recordFile, std::ios::app);
    out << "{\"operation\":" << jsonString(m_operation) << ",\"action\":" << jsonString(m_action) << ",\"values\":{";
    bool first = true;
    for (const auto &[path, value] : m_values) {
        out << (first ? "" : ",") << jsonString(path) << ':' << value;
        first = false;
    }
    out << "}}\n";
}

void Record::text(const std::string &path, const std::string *value)
{
    // A second value under the same path replaces the first. A null pointer becomes JSON null,
    // which keeps an absent optional apart from an empty string.
    m_values[path] = value ? jsonString(*value) : "null";
}

void Record::number(const std::string &path, long long value)
{
    m_values[path] = jsonString(std::to_string(value)); // as text: a JSON number would lose 64-bit values
}

void Record::boolean(const std::string &path, bool value)
{
    m_values[path] = value ? "true" : "false";
}

// The time_t goes in as decimal seconds inside a JSON string, for the same reason as number.
void Record::time(const std::string &path, const time_t *value)
{
    if (!value) {
        null(path);
        return;
    }
    m_values[path] = jsonString(std::to_string(static_cast<long long>(*value)));
}

// Lower-case hex, two digits per byte: {0x0f, 0xa0} gives "0fa0". A size of 0 gives the empty
// string "", not null.
void Record::bytes(const std::string &path, const unsigned char *data, int size)
{
    if (!data) {
        null(path);
        return;
    }
    std::string hex;
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < size; ++i) {
        hex += digits[data[i] >> 4];
        hex += digits[data[i] & 15];
    }
    m_values[path] = jsonString(hex);
}

void Record::null(const std::string &path)
{
    m_values[path] = "null";
}

// Must be called inside a handler, before it returns. The swap takes effect on the answer gSOAP
// serializes next. The counter is reset, so each cut answer starts from zero.
void cutAnswerAfter(struct soap *soap, size_t bytes)
{
    g_cutAfter = bytes;
    g_sent = 0;
    g_send = soap->fsend;
    soap->fsend = cuttingSend;
}

void waitForHangUp(struct soap *soap)
{
    // The request has been read whole; the next thing the socket reports is the client closing it.
    for (;;) {
        // poll waits up to a minute for the socket to become readable. A time-out or an error ends
        // the wait.
        pollfd watched{soap->socket, POLLIN, 0};
        if (::poll(&watched, 1, 60000) <= 0)
            return;
        char byte;
        // A peek returns 0 on an orderly close, which ends the wait. Peeked data stays unread, so
        // poll reports it again on the next turn.
        if (::recv(soap->socket, &byte, 1, MSG_PEEK) <= 0)
            return;
        ::usleep(1000); // data, not a hang-up: a client sending more than one request
    }
}

int serve(struct soap *soap, int argc, char **argv)
{
    // Without a record file the peer exits with code 2 before binding anything.
    if (argc < 2) {
        std::cerr << "usage: " << argv[0] << " RECORD-FILE [PATH=FILE.wsdl ...]\n";
        return 2;
    }
    g_recordFile = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string pair = argv[i];
        // Splits at the first '=', so the file part of "path=file.wsdl" may itself contain '='.
        const size_t equals = pair.find('=');
        g_wsdl[pair.substr(0, equals)] = pair.substr(equals + 1);
    }
    // Strict XML validation, and char strings taken as UTF-8.
    soap_set_mode(soap, SOAP_XML_STRICT | SOAP_C_UTFSTRING);
    soap->fget = serveWsdl;
    soap->accept_timeout = 60; // nobody called for a minute: the test is gone
    soap->recv_timeout = 30;
    soap->send_timeout = 30;
    soap->bind_flags = SO_REUSEADDR;
    // Port 0 lets the system choose a free port, read back with getsockname. The backlog is 16.
    if (!soap_valid_socket(soap_bind(soap, "127.0.0.1", 0, 16))) {
        soap_print_fault(soap, stderr);
        return 1;
    }
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(soap->master, reinterpret_cast<sockaddr *>(&address), &length);
    // endl flushes, so a test reading standard output sees the port line at once.
    std::cout << "port " << ntohs(address.sin_port) << std::endl;

    // The test holds our standard input: when it ends, for whatever reason, so do we.
    std::thread([] {
        char buffer[64];
        while (::read(0, buffer, sizeof buffer) > 0) {
        }
        // std::_Exit ends the process at once, without running destructors or atexit handlers,
        // even while a call is being served.
        std::_Exit(0);
    }).detach();

    for (;;) {
        // soap_accept returns an invalid socket when accept_timeout (60 s) passes with no caller,
        // and serve then returns exit code 0.
        if (!soap_valid_socket(soap_accept(soap)))
            return 0; // the accept time-out: nobody is calling any more
        // The sender is saved before soap_serve because a handler may replace it with cuttingSend.
        // Restoring it keeps the next connection uncut.
        auto *const plainSend = soap->fsend;
        soap_serve(soap);
        soap->fsend = plainSend;
        // Releases the objects and memory the call allocated in the context, including the
        // handler's answer, before the next accept.
        soap_destroy(soap);
        soap_end(soap);
    }
}

} // namespace peer
