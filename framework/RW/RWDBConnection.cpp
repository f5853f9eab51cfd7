#include "RW/RWDBConnection.h"

#include "RW/RWDBDatabase.h"

#include <soci/soci.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

constexpr std::string_view blanks = " \t\r\n";
constexpr std::string_view cover = "***";
constexpr auto nowhere = std::string_view::npos;

// A parameter with one of these in its name is a secret, or the place of one.
constexpr std::string_view secretNames[] = {"pass", "pwd", "secret"};

// The parameters that may follow a secret and be shown. A secret with unquoted, unescaped blanks
// extends up to one of them.
constexpr std::string_view plainNames[] = {
    "application_name", "connect_timeout", "db",          "dbname",   "host",
    "hostaddr",         "options",         "port",        "readonly", "service",
    "shared_cache",     "sslmode",         "synchronous", "timeout",  "user"};

// The position of the value of the parameter whose name includes that position; npos unless an
// equals sign follows the name.
std::size_t valueOf(std::string_view text, std::size_t name) {
    auto const nameEnd = text.find_first_of("= \t\r\n", name);
    auto const equals = text.find_first_not_of(blanks, nameEnd);
    return equals == nowhere || text[equals] != '='
               ? nowhere
               : std::min(text.find_first_not_of(blanks, equals + 1), text.size());
}

// The position of the next value of a secret.
std::size_t findSecret(std::string_view text, std::size_t from) {
    auto nearest = nowhere;
    for (auto const secretName : secretNames) {
        for (auto at = text.find(secretName, from); at != nowhere;
             at = text.find(secretName, at + 1)) {
            nearest = std::min(nearest, valueOf(text, at));
        }
    }
    return nearest;
}

// The next position that isn't within quotes that open there and isn't escaped by a backslash.
std::size_t skipQuoted(std::string_view text, std::size_t at) {
    char const quote = text[at];
    if (quote == '"' || quote == '\'') {
        for (++at; at < text.size() && text[at] != quote;) {
            at += text[at] == '\\' ? 2 : 1;
        }
    }
    return std::min(at + (quote == '\\' ? 2 : 1), text.size());
}

bool beginsPlainParameter(std::string_view text, std::size_t at) {
    auto const name = text.substr(at, text.find_first_of("= \t\r\n", at) - at);
    return std::find(std::begin(plainNames), std::end(plainNames), name) != std::end(plainNames) &&
           valueOf(text, at) != nowhere;
}

// Where a secret ends: before a plain parameter, or with the text.
std::size_t endOfSecret(std::string_view text, std::size_t begin) {
    constexpr std::string_view separators = " \t\r\n&;";
    auto end = begin;
    while (end < text.size() &&
           (separators.find(text[end]) == nowhere || !beginsPlainParameter(text, end + 1))) {
        end = skipQuoted(text, end);
    }
    return end;
}

std::string withParametersCovered(std::string const& text) {
    std::string lowered(text);
    std::transform(text.begin(), text.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string result;
    std::size_t done = 0;
    for (auto secret = findSecret(lowered, 0); secret != nowhere;
         secret = findSecret(lowered, done)) {
        result.append(text, done, secret - done).append(cover);
        done = endOfSecret(lowered, secret);
    }
    return result.append(text, done);
}

// The password of an address like kind://user:password@server/name.
std::string withAddressCovered(std::string text) {
    auto const at = text.rfind('@');
    auto colon = text.find(':');
    while (colon < at && text.compare(colon, 3, "://") == 0) {
        colon = text.find(':', colon + 1);
    }
    return at != nowhere && colon < at ? text.replace(colon + 1, at - colon - 1, cover) : text;
}

std::string withoutBlanks(std::string text) {
    std::erase_if(text, [](char c) { return blanks.find(c) != nowhere; });
    return text;
}

// Drivers quote what they don't understand, and some leave out its blanks. Covers each quoted piece
// of the connection string that isn't in the shown text.
std::string withPiecesCovered(std::string text, std::string const& connection,
                              std::string const& shownConnection) {
    auto const given = withoutBlanks(connection);
    auto const shown = withoutBlanks(shownConnection);
    for (char const quote : {'"', '\''}) {
        for (auto open = text.find(quote); open != nowhere; open = text.find(quote, open + 1)) {
            auto const close = text.find(quote, open + 1);
            auto const length = close == nowhere ? 0 : close - open - 1;
            auto const piece = withoutBlanks(text.substr(open + 1, length));
            if (given.find(piece) != nowhere && shown.find(piece) == nowhere) {
                text.replace(open + 1, length, cover);
            }
        }
    }
    return text;
}

} // namespace

RWDBConnection::RWDBConnection(RWCString const& connectionString)
    : shownTextM(withAddressCovered(withParametersCovered(connectionString.str()))) {
    try {
        sessionM = std::make_shared<soci::session>(connectionString.str());
    } catch (std::exception const& error) {
        auto const& text = connectionString.str();
        auto const& shown = shownTextM.str();
        statusM = RWDBStatus("cannot open the database '" + shown + "': " +
                             withParametersCovered(withPiecesCovered(error.what(), text, shown)));
    }
}

RWDBDatabase RWDBConnection::database() const {
    return RWDBDatabase(*this);
}

void RWDBConnection::beginSnapshot() {
    if (!isValid()) {
        return;
    }
    try {
        sessionM->begin();
        // SQLite always has this level, and no statement for it.
        if (sessionM->get_backend_name() != "sqlite3") {
            *sessionM << "SET TRANSACTION ISOLATION LEVEL REPEATABLE READ";
        }
    } catch (std::exception const& error) {
        statusM = RWDBStatus(error.what());
    }
}
