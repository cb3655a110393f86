#include "game/profile/PlayerData.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace game {

using OrderedJson = nlohmann::ordered_json;
using Json = nlohmann::json;

namespace {

OrderedJson ItemsJson(const std::vector<Item>& items) {
    OrderedJson list = OrderedJson::array();
    for (const Item& item : items) {
        OrderedJson o;
        o["m_Price"] = item.m_Price;
        o["m_IsPurchased"] = item.m_IsPurchased;
        o["m_IsEquiped"] = item.m_IsEquiped;
        list.push_back(std::move(o));
    }
    return list;
}

void ReadInt(const Json& o, const char* name, std::int32_t& out, std::vector<std::string>& problems,
             const std::string& at) {
    auto it = o.find(name);
    if (it == o.end()) return;
    if (it->is_number_integer()) {
        const auto v = it->get<std::int64_t>();
        if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
            out = static_cast<std::int32_t>(v);
            return;
        }
    }
    if (!it->is_null()) problems.push_back(at + name);
}

void ReadBool(const Json& o, const char* name, bool& out, std::vector<std::string>& problems, const std::string& at) {
    auto it = o.find(name);
    if (it == o.end()) return;
    if (it->is_boolean()) {
        out = it->get<bool>();
        return;
    }
    if (!it->is_null()) problems.push_back(at + name);
}

void ReadItems(const Json& o, const char* name, std::vector<Item>& out, std::vector<std::string>& problems) {
    auto it = o.find(name);
    if (it == o.end() || it->is_null()) return;
    if (!it->is_array()) {
        problems.push_back(name);
        return;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        const Json& entry = (*it)[i];
        Item item;
        const std::string at = std::string(name) + "[" + std::to_string(i) + "].";
        if (entry.is_object()) {
            ReadInt(entry, "m_Price", item.m_Price, problems, at);
            ReadBool(entry, "m_IsPurchased", item.m_IsPurchased, problems, at);
            ReadBool(entry, "m_IsEquiped", item.m_IsEquiped, problems, at);
        } else if (!entry.is_null()) {
            problems.push_back(at.substr(0, at.size() - 1));
        }
        out.push_back(item);
    }
}

}  // namespace

std::string PlayerData::ToJson() const {
    OrderedJson o;
    o["m_Balls"] = ItemsJson(m_Balls);
    o["m_Stadiums"] = ItemsJson(m_Stadiums);
    o["m_Obstacles"] = ItemsJson(m_Obstacles);
    o["m_Coins"] = m_Coins;
    o["m_TourHighScore"] = m_TourHighScore;
    o["m_TimeAttackHighScore"] = m_TimeAttackHighScore;
    o["m_SoundOption"] = m_SoundOption;
    return o.dump();
}

PlayerData::Parsed PlayerData::FromJson(std::string_view text) {
    Parsed out;
    Json root = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        // Empty or blank text holds no record; anything else that fails is unreadable.
        out.unreadable = text.find_first_not_of(" \t\r\n") != std::string_view::npos;
        return out;
    }
    if (root.is_null()) return out;
    if (!root.is_object()) {
        out.unreadable = true;
        return out;
    }
    PlayerData data;
    ReadItems(root, "m_Balls", data.m_Balls, out.problems);
    ReadItems(root, "m_Stadiums", data.m_Stadiums, out.problems);
    ReadItems(root, "m_Obstacles", data.m_Obstacles, out.problems);
    ReadInt(root, "m_Coins", data.m_Coins, out.problems, "");
    ReadInt(root, "m_TourHighScore", data.m_TourHighScore, out.problems, "");
    ReadInt(root, "m_TimeAttackHighScore", data.m_TimeAttackHighScore, out.problems, "");
    ReadBool(root, "m_SoundOption", data.m_SoundOption, out.problems, "");
    out.record = std::move(data);
    return out;
}

}  // namespace game
