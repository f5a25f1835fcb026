#pragma once
// Data kept as one string setting of the application: a subclass parses
// the text into its own fields and serialises them back.

#include <string>

namespace tv {

class CPropertyStringManager {
public:
    explicit CPropertyStringManager(int propertyId) : propertyId(propertyId) {}
    virtual ~CPropertyStringManager() = default;

    virtual void Parse(const std::string& text) = 0;
    virtual void Serialize(std::string& text) const = 0;

    // Parses the application's string setting; without settings the text
    // is empty.
    void Load();
    // Stores the serialised text in the setting, which saves itself.
    void Save() const;

    int propertyId;
};

} // namespace tv
