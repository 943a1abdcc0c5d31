#pragma once
// Reads a JSON array of records with the JSON serializer; a record type reads itself through
// its from_json.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace game {

class JsonHelper {
public:
    template <class T>
    struct Wrapper {
        std::vector<T> data;
    };

    /// The elements of the JSON array `json`. Throws the serializer's error
    /// (nlohmann::json::exception) on text that is not a JSON array of T.
    template <class T>
    static std::vector<T> GetArray(const std::string& json) {
        // Parsed on its own rather than spliced into {"data": ...}: spliced text could close
        // the brace early ("5, \"data\": []") and pass for an array it is not.
        const nlohmann::json doc = nlohmann::json::parse(json);
        if (!doc.is_array())
            throw nlohmann::json::type_error::create(302, "the document is not an array", &doc);
        Wrapper<T> wrapper;
        wrapper.data = doc.get<std::vector<T>>();
        return wrapper.data;
    }
};

}  // namespace game
