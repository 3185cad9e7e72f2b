#pragma once

#include <memory>
#include <string_view>

#include "Platform/Host/Forward.h"
#include "Platform/Host/Values/CustomDataType.h"
#include "Platform/Host/Values/Flags.h"

/// Tells the host how to handle the values of one custom data type. Every value passed in is of the class's own type.
/// A value is freed by its destructor.
class CustomDataTypeClass {
public:
    virtual ~CustomDataTypeClass();

    virtual int GetId() const = 0;
    /// The type's name in description files.
    virtual const char* GetResourceSym() const = 0;

    virtual std::unique_ptr<CustomDataType> AllocData() const = 0;
    /// `trans` is given when nodes are being cloned; the value's links should then go through it.
    virtual bool CopyData(const CustomDataType* source, CustomDataType* destination, AliasTrans* trans) const = 0;
    /// Zero for values that count as equal.
    virtual int Compare(const CustomDataType* a, const CustomDataType* b) const = 0;

    virtual bool WriteData(const CustomDataType* data, HyperFile* file) const = 0;
    /// `level` is the disk level that the type had when the value was written.
    virtual bool ReadData(CustomDataType* data, HyperFile* file, int level) const = 0;

    /// Reads or writes a part of a value; `id` starts below the value's own level. An answer adds its flag to `flags`.
    virtual bool GetParameter(const CustomDataType* data, const DescID& id, GeData& value, DESCFLAGS_GET& flags) const;
    virtual bool SetDParameter(CustomDataType* data, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) const;
    /// Describes the parts of a value.
    virtual bool _GetDescription(const CustomDataType* data, Description& description, DESCFLAGS_DESC& flags) const;

    /// The description settings that parameters of this type start with.
    virtual void GetDefaultProperties(BaseContainer& settings) const;

    /// The disk level given at registration.
    int GetDiskLevel() const { return diskLevel_; }

    /// The registered class of an id or of a name in description files; null when there is none.
    static std::shared_ptr<const CustomDataTypeClass> Find(int id);
    static std::shared_ptr<const CustomDataTypeClass> Find(std::string_view resourceSym);

    /// Makes a class known; false when its id is taken. Plug-ins call `RegisterCustomDataTypePlugin` instead.
    static bool Add(std::unique_ptr<CustomDataTypeClass> dataClass, int diskLevel);
    /// Forgets the classes that were added. Values that still exist keep theirs.
    static void RemoveAdded();

private:
    int diskLevel_ = 0;
};
