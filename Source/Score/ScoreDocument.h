#pragma once
// What the score model needs of the document that holds a score. The score
// document implements it; clipboard and template scores have no document.

namespace tv {

class CObjectIdCounter;
class IPropertiesOwner;

class CScoreDocument {
public:
    virtual ~CScoreDocument() = default;

    // The document's own settings, stored in its files.
    virtual IPropertiesOwner& GetDocumentProperties() = 0;
    // The counter every object of the document takes its id from.
    virtual CObjectIdCounter& GetObjectIdCounter() = 0;
};

} // namespace tv
