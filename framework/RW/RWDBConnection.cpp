#include "RW/RWDBConnection.h"

#include "RW/RWDBDatabase.h"

#include <soci/soci.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

constexpr std::string_view blanks = " \t\r\n";

constexpr std::string_view cover = "***";

// The place behind a parameter's value that begins there. A value ends at a blank or stands in
// single quotes; a backslash takes the character behind it into the value.
std::size_t endOfValue(std::string_view text, std::size_t begin) {
    bool const quoted = begin < text.size() && text[begin] == '\'';
    auto const ends = quoted ? std::string_view("'") : blanks;
    auto end = quoted ? begin + 1 : begin;
    while (end < text.size() && ends.find(text[end]) == std::string_view::npos) {
        end += text[end] == '\\' ? 2 : 1;
    }
    return std::min(quoted ? end + 1 : end, text.size());
}

void coverPasswordParameters(std::string& text) {
    constexpr std::string_view secret = "pass";
    std::string lowered(text);
    std::transform(text.begin(), text.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // From the back, so that the places found before stay right.
    for (auto at = lowered.rfind(secret); at != std::string::npos;
         at = at == 0 ? std::string::npos : lowered.rfind(secret, at - 1)) {
        auto const nameEnd = lowered.find_first_of("= \t\r\n", at);
        auto const equals = lowered.find_first_not_of(blanks, nameEnd);
        if (equals == std::string::npos || lowered[equals] != '=') {
            continue;
        }
        auto const value = std::min(text.find_first_not_of(blanks, equals + 1), text.size());
        text.replace(value, endOfValue(text, value) - value, cover);
    }
}

// The password of each word like kind://user:password@server/name.
void coverPasswordsOfAddresses(std::string& text) {
    // From the back, so that the places found before stay right.
    for (auto at = text.rfind('@'); at != std::string::npos;) {
        auto const word = text.find_last_of(blanks, at) + 1;
        auto colon = text.find(':', word);
        while (colon < at && text.compare(colon, 3, "://") == 0) {
            colon = text.find(':', colon + 1);
        }
        if (colon < at) {
            text.replace(colon + 1, at - colon - 1, cover);
        }
        at = word == 0 ? std::string::npos : text.rfind('@', word - 1);
    }
}

// The text with every password in it covered.
std::string withoutSecrets(std::string text) {
    coverPasswordParameters(text);
    coverPasswordsOfAddresses(text);
    return text;
}

} // namespace

RWDBConnection::RWDBConnection(RWCString const& connectionString) {
    try {
        sessionM = std::make_shared<soci::session>(connectionString.str());
    } catch (std::exception const& error) {
        statusM = RWDBStatus("cannot open the database '" + withoutSecrets(connectionString.str()) +
                             "': " + withoutSecrets(error.what()));
    }
}

RWDBDatabase RWDBConnection::database() const {
    return RWDBDatabase(*this);
}
