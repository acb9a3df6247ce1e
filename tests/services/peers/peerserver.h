#pragma once

// What both test peers share: a gSOAP server on the loopback that publishes its WSDL, records
// every value it received as one JSON line per call, and stops by itself.

#include <stdsoap2.h>

#include <map>
#include <string>

namespace peer {

// One call's record: the operation, the SOAP action it came with and the values received, each
// under its path ("cargaIntegracao.Motorista.Nome"). A value is a JSON literal.
class Record
{
public:
    Record(struct soap *soap, const char *operation);
    ~Record(); // appends the record to the record file

    void text(const std::string &path, const std::string *value);
    void text(const std::string &path, const std::string &value) { text(path, &value); }
    void number(const std::string &path, long long value);
    void boolean(const std::string &path, bool value);
    void time(const std::string &path, const time_t *value);
    void bytes(const std::string &path, const unsigned char *data, int size);
    void null(const std::string &path);

private:
    std::string m_operation;
    std::string m_action;
    std::map<std::string, std::string> m_values;
};

// Sends the first `bytes` bytes of the answer now being served, then closes the connection.
void cutAnswerAfter(struct soap *soap, size_t bytes);
// Blocks until the client closes the connection (a server that never answers).
void waitForHangUp(struct soap *soap);

// Arguments: the record file, then "path=file.wsdl" pairs served on GET /path?wsdl. Prints
// "port N" once it listens on 127.0.0.1:N, serves until standard input closes or nothing arrives
// for a minute, and returns the exit code.
int serve(struct soap *soap, int argc, char **argv);

} // namespace peer
