#pragma once
// The atom that sets one value of the object its path names. It keeps the
// old and the new value; Apply sets the new one, and the inverse is the same
// atom with the two swapped:
//
//     using COpHideMeasure = CValueChangeOperation<COpMeasureBase, &CMeasure::IsShown, &CMeasure::StoreShown>;
//
// Base addresses the object: it names the object's class as Target, builds
// the path from a live object or copies it from another atom (both with a
// merge key), and answers the object with GetTarget, null when the path does
// not resolve. Get and Set are members of Target or functions taking it
// first. A Get that takes an int as well makes a keyed value (a parameter
// kind, say): the key comes before the value in the constructor and goes to
// Get and Set; a value of several parts (a struct) may be given part by
// part. With a merge key, a later change of the same object and key
// that starts where this one ends folds into it.
//
// A model change that is recorded when there is a history and made directly
// otherwise is one call to Change:
//
//     COpHideMeasure::Change(pRecorder, pMeasure, FALSE);
//
// ChangeInStep does the same in an undo step of its own.
//
// The setters an atom names are its class's direct path, private to the
// atoms: an operations header declares its atoms inside a table struct,
// which the classes befriend, and names them outside it:
//
//     struct CMeasureValueAtoms {
//         using COpHideMeasure = CValueChangeOperation<COpMeasureBase, &CMeasure::IsShown, &CMeasure::StoreShown>;
//     };
//     using COpHideMeasure = CMeasureValueAtoms::COpHideMeasure;

#include "Undo/Operation.h"
#include "Undo/OperationManager.h"

#include <functional>
#include <memory>
#include <type_traits>

namespace tv {

namespace detail {

template <auto Get, class Target>
constexpr bool IsKeyedGetter = !std::is_invocable_v<decltype(Get), const Target&>;

template <auto Get, class Target, bool Keyed = IsKeyedGetter<Get, Target>>
struct ValueOf {
    using Type = std::remove_cvref_t<std::invoke_result_t<decltype(Get), const Target&>>;
};

template <auto Get, class Target>
struct ValueOf<Get, Target, true> {
    using Type = std::remove_cvref_t<std::invoke_result_t<decltype(Get), const Target&, int>>;
};

// The key of an unkeyed value.
struct CNoKey {
    bool operator==(const CNoKey&) const = default;
};

} // namespace detail

template <class Base, auto Get, auto Set, int MergeKey = 0>
class CValueChangeOperation : public Base {
public:
    using Target = typename Base::Target;
    using Value = typename detail::ValueOf<Get, Target>::Type;
    static constexpr bool KEYED = detail::IsKeyedGetter<Get, Target>;
    using Key = std::conditional_t<KEYED, int, detail::CNoKey>;
    static constexpr int MERGE_KEY = MergeKey;

    // The old value is the object's.
    CValueChangeOperation(Target* pTarget, const Value& newValue)
        requires(!KEYED)
        : Base(pTarget, MERGE_KEY), m_old(std::invoke(Get, *pTarget)), m_new(newValue)
    {
    }
    // A value of several parts, given one by one.
    template <class... Parts>
    CValueChangeOperation(Target* pTarget, const Parts&... parts)
        requires(!KEYED && sizeof...(Parts) > 1)
        : CValueChangeOperation(pTarget, Value{parts...})
    {
    }
    CValueChangeOperation(Target* pTarget, int nKey, const Value& newValue)
        requires KEYED
        : Base(pTarget, MERGE_KEY), m_key(nKey), m_old(std::invoke(Get, *pTarget, nKey)), m_new(newValue)
    {
    }

    // Records the change into the recorder's open step when it keeps a
    // history; otherwise (a null recorder, or one without a history) sets the
    // value directly. FALSE when the recorded atom did not apply.
    static BOOL Change(COperationManager* pRecorder, Target* pTarget, const Value& newValue)
        requires(!KEYED)
    {
        if (IsRecording(pRecorder))
            return pRecorder->RecordOperation(std::make_unique<CValueChangeOperation>(pTarget, newValue));
        std::invoke(Set, *pTarget, newValue);
        return TRUE;
    }
    template <class... Parts>
    static BOOL Change(COperationManager* pRecorder, Target* pTarget, const Parts&... parts)
        requires(!KEYED && sizeof...(Parts) > 1)
    {
        return Change(pRecorder, pTarget, Value{parts...});
    }
    static BOOL Change(COperationManager* pRecorder, Target* pTarget, int nKey, const Value& newValue)
        requires KEYED
    {
        if (IsRecording(pRecorder))
            return pRecorder->RecordOperation(std::make_unique<CValueChangeOperation>(pTarget, nKey, newValue));
        std::invoke(Set, *pTarget, nKey, newValue);
        return TRUE;
    }

    // Change in an undo step of its own, named nStepName, when recording.
    template <class... Args>
    static BOOL ChangeInStep(COperationManager* pRecorder, UINT nStepName, Target* pTarget, const Args&... args)
    {
        if (!IsRecording(pRecorder))
            return Change(pRecorder, pTarget, args...);
        pRecorder->BeginOperation(nStepName);
        const BOOL bApplied = Change(pRecorder, pTarget, args...);
        pRecorder->EndOperation();
        return bApplied;
    }

    std::unique_ptr<COperation> CreateInverse() const override
    {
        return std::unique_ptr<COperation>(new CValueChangeOperation(*this, m_new, m_old));
    }

    // A Set that answers bool tells whether it could set the value; false
    // (which must leave the object unchanged) fails the apply.
    BOOL Apply() override
    {
        Target* pTarget = this->GetTarget();
        if (pTarget == nullptr)
            return FALSE;
        if constexpr (KEYED) {
            if constexpr (std::is_same_v<decltype(std::invoke(Set, *pTarget, m_key, m_new)), bool>)
                return std::invoke(Set, *pTarget, m_key, m_new) ? TRUE : FALSE;
            else
                std::invoke(Set, *pTarget, m_key, m_new);
        } else {
            if constexpr (std::is_same_v<decltype(std::invoke(Set, *pTarget, m_new)), bool>)
                return std::invoke(Set, *pTarget, m_new) ? TRUE : FALSE;
            else
                std::invoke(Set, *pTarget, m_new);
        }
        return TRUE;
    }

    BOOL CanMerge(const COperation& later) const override
    {
        if constexpr (MERGE_KEY == 0) {
            return FALSE;
        } else {
            const auto* pLater = dynamic_cast<const CValueChangeOperation*>(&later);
            return pLater != nullptr && this->IsSameTarget(*pLater) && pLater->m_key == m_key
                   && pLater->m_old == m_new;
        }
    }

    BOOL Merge(std::unique_ptr<COperation> later) override
    {
        m_new = static_cast<const CValueChangeOperation&>(*later).m_new;
        return TRUE;
    }

    const Value& GetOldValue() const { return m_old; }
    const Value& GetNewValue() const { return m_new; }

private:
    // The inverse: the path's ids and the key, with the values given.
    CValueChangeOperation(const CValueChangeOperation& source, const Value& oldValue, const Value& newValue)
        : Base(source, MERGE_KEY), m_key(source.m_key), m_old(oldValue), m_new(newValue)
    {
    }

    [[no_unique_address]] Key m_key{};
    Value m_old;
    Value m_new;
};

} // namespace tv
