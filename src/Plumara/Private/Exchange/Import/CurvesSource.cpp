#include "Plumara/Private/Exchange/Import/CurvesSource.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "NativeTools/Log.h"
#include "NativeTools/ParallelFor.h"
#include "NativeTools/StringTools.h"
#include "Plumara/Private/Exchange/Export/AlembicExporter.h"
#include "Plumara/Private/Hair/ArrayTools.h"

namespace Quorvel::Plumara {
namespace {

using Alembic::DataTypeOf;
using Alembic::GeometryParameter;
using Alembic::InputProperty;
using Alembic::Scope;
using Keys = AlembicExporter;

/// A time at which every property has its first sample.
constexpr double Beginning = -DBL_MAX;

/// The strands of a curves object, and which of its samples describe them. Its tracks share it.
struct CurvesLayout {
    size_t GetElementCount(IHair::StrandDataType type) const {
        return type == IHair::PerStrand ? pointCounts.size() : vertexCount;
    }

    /// The time to read at in place of `time`: the same, unless the sample then in force is passed over.
    double GetReadTime(double time) const {
        if (firstSampleOnly) return Beginning;
        const uint32_t sample = positions->GetSampleAt(time);
        const uint32_t usable = *std::prev(std::ranges::upper_bound(usableSamples, sample));
        return usable == sample ? time : positions->GetTime(usable);
    }

    const InputProperty* positions;
    bool firstSampleOnly;
    std::vector<int> pointCounts;
    size_t vertexCount;
    std::vector<uint32_t> usableSamples = {0};
};

/// How the values of a parameter turn into one for each strand or vertex.
enum class Fit { None, Direct, OneForAll, OneForEachStrand };

Fit GetFit(const GeometryParameter& parameter, double time, const CurvesLayout& layout, IHair::StrandDataType type) {
    const size_t count = parameter.GetCount(time);
    if (count == layout.GetElementCount(type)) return Fit::Direct;
    if (parameter.GetScope() == Scope::Constant && count == 1) return Fit::OneForAll;
    if (parameter.GetScope() == Scope::Uniform && count == layout.pointCounts.size()) return Fit::OneForEachStrand;
    return Fit::None;
}

/// False when the parameter does not fit.
template <class T>
bool ReadParameter(const GeometryParameter& parameter, double time, const CurvesLayout& layout,
                   IHair::StrandDataType type, std::span<T> values,
                   const Alembic::InputFile::PieceVisitor& visit = {}) {
    const Fit fit = GetFit(parameter, time, layout, type);
    if (fit == Fit::None || fit == Fit::Direct) return fit == Fit::Direct && parameter.Read(time, values, visit);

    std::vector<T> stored(parameter.GetCount(time));
    if (!parameter.Read(time, std::span(stored), visit)) return false;
    if (fit == Fit::OneForAll) {
        std::ranges::fill(values, stored.front());
    } else {
        SpreadOverStrands(stored.data(), layout.pointCounts, values.data());
    }
    return true;
}

/// We write a byte for each character; other programs write UTF-8.
std::wstring DecodeChannelName(std::string_view name) {
    std::wstring wide = FromUtf8(name);
    if (ToUtf8(wide) == name) return wide;
    wide.clear();
    for (const unsigned char character : name) wide += character;
    return wide;
}

const InputProperty* FindByName(std::span<const InputProperty> properties, std::string_view name) {
    const auto found = std::ranges::find(properties, name, &InputProperty::GetName);
    return found == properties.end() ? nullptr : &*found;
}

constexpr uint32_t FloatExponent = 0x7f800000;

/// 1 when a float is not finite, its exponent having all its bits set; else 0. Without a branch.
uint32_t IsNotFinite(float value) {
    return uint32_t((std::bit_cast<uint32_t>(value) & FloatExponent) == FloatExponent);
}

/// Sees, piece by piece as they are read, whether values of floats are all finite.
class FiniteCheck {
public:
    Alembic::InputFile::PieceVisitor GetVisitor() {
        return [this](std::span<const std::byte> piece) {
            if (!AreFinite({reinterpret_cast<const float*>(piece.data()), piece.size() / sizeof(float)}))
                areFinite_.store(false, std::memory_order_relaxed);
        };
    }
    bool HasOnlyFinite() const { return areFinite_.load(); }

private:
    std::atomic<bool> areFinite_ = true;
};

/// Refuses values of floats of which any is not finite, saying `problem`.
template <class T>
void CheckFinite(std::span<const T> values, const std::string& problem) {
    static_assert(sizeof(T) % sizeof(float) == 0);
    Alembic::Check(AreFinite({reinterpret_cast<const float*>(values.data()), values.size_bytes() / sizeof(float)}),
                   problem.c_str());
}

/// What a channel says where one of its values is not finite.
std::string DescribeNotFiniteChannel(std::string_view name) {
    return "A value of the channel " + std::string(name) + " of the curves is not finite";
}

/// Refuses the values of channels, `channelSize` for each name one after another, where any is not finite.
void CheckChannelValues(std::span<const float> values, size_t channelSize, const std::vector<std::string>& names) {
    if (AreFinite(values)) return;
    const auto found = std::ranges::find_if(values, [](float value) { return !std::isfinite(value); });
    const size_t channel = channelSize == 0 ? 0 : static_cast<size_t>(found - values.begin()) / channelSize;
    Alembic::Check(false, DescribeNotFiniteChannel(channel < names.size() ? names[channel] : "").c_str());
}

/// The transform that takes the points of curves back to where their hair stood, at each time.
struct ReadBackTrack {
    /// Equal for times that have the same stored sample.
    uint32_t GetSlot(double time) const { return transforms->GetSlotAt(layout->GetReadTime(time)); }

    Xform3d Read(double time) const {
        Xform3d transform;
        transforms->Read(transforms->GetSampleAt(layout->GetReadTime(time)), std::span(&transform, 1));
        Alembic::Check(transform.IsFinite(), "The transform that places curves back is not finite");
        return transform;
    }

    const InputProperty* transforms;
    std::shared_ptr<const CurvesLayout> layout;
};

/// A transform that is finite may still take a point beyond the range of a float: the points are refused where any is
/// not finite, as stored or placed.
void PlacePointsBack(const Xform3d& transform, std::span<Vector3f> points) {
    std::atomic<bool> areFinite = true;
    ParallelFor(0, static_cast<int>(points.size()), [&](int first, int last) {
        uint32_t isAnyNot = 0;
        for (Vector3f& point : points.subspan(first, last - first)) {
            point = Vector3f(transform * Geometry::Vector3d(point));
            isAnyNot |= IsNotFinite(point.x()) | IsNotFinite(point.y()) | IsNotFinite(point.z());
        }
        if (isAnyNot != 0) areFinite.store(false, std::memory_order_relaxed);
    });
    Alembic::Check(areFinite.load(), "A point of the curves is not finite where their transform places it back");
}

/// The axes of root frames are turned as the points are; the loader makes them a rotation again.
void PlaceFramesBack(const Xform3d& transform, std::span<Matrix3f> frames) {
    using Matrix3d = Geometry::Matrix<3, 3, double>;
    const auto turn = Matrix3d::Generate([&](int i) { return transform[i]; });
    for (Matrix3f& frame : frames) frame = Matrix3f(turn * Matrix3d(frame));
}

/// A track whose values are placed back by `place` as they are read. Its versions number the pairs of those of the
/// track and of the transform, so that a time shares its values only where both are the same.
template <class T, class Place>
Track<T> PlacedBack(Track<T> track, const ReadBackTrack& readBack, Place place) {
    auto versions = std::make_shared<std::map<std::pair<uint64_t, uint32_t>, uint64_t>>();
    return {std::move(track.times),
            [versions, getVersion = std::move(track.getVersion), readBack](double time) {
                const std::pair key{getVersion(time), readBack.GetSlot(time)};
                return versions->try_emplace(key, versions->size()).first->second;
            },
            [read = std::move(track.read), readBack, place](double time, std::span<T> values) {
                read(time, values);
                place(readBack.Read(time), values);
            }};
}

class SourceBuilder {
public:
    SourceBuilder(const Alembic::CurvesReader& curves, bool firstSampleOnly, ReadBudget& budget)
        : curves_(curves),
          budget_(budget),
          layout_(std::make_shared<CurvesLayout>(CurvesLayout{
              &curves.GetPositions(), firstSampleOnly, ReadPointCounts(0), curves.GetPositions().GetElementCount(0)})) {
    }

    StrandSource Build(const HairBaseSA::HairComponentSelection& selection) && {
        source_.pointCounts = layout_->pointCounts;
        source_.vertexCount = layout_->vertexCount;
        FindUsableSamples();
        if (selection.vertices) source_.positions = MakePositionsTrack();
        // Widths are read whether or not they are wanted; those that are not wanted give no reason to refuse the
        // points, and are the default where any is not finite.
        source_.widths = MakeTrack(curves_.GetWidths(), IHair::PerVertex, HairBaseSA::DefaultWidth,
                                   selection.widths ? NotFinite::Refused : NotFinite::Fallback,
                                   "A width of the curves is not finite");
        if (selection.textureCoordinates) ReadTextureCoordinates();
        source_.ids = ReadStrandValues<StrandId>(Keys::AlembicUserKey_strandId, Keys::AlembicUserKey_StrandIds);
        if (selection.strandGroups) {
            source_.groups = ReadStrandValues<int>(Keys::AlembicUserKey_strandGroup, Keys::AlembicUserKey_StrandGroups);
        }
        source_.frames =
            MakeTrack(GeometryParameter::Open(FindByName(curves_.GetParameters(), Keys::AlembicUserKey_strandFrame),
                                              DataTypeOf<Matrix3f>),
                      IHair::PerStrand, Matrix3f::Identity(), NotFinite::Kept);
        source_.referenceLengths = MakeReferenceLengthTrack(GeometryParameter::Open(
            FindByName(curves_.GetParameters(), Keys::AlembicUserKey_referenceLength), DataTypeOf<float>));
        if (selection.vertexChannels) AddChannels(IHair::PerVertex);
        if (selection.strandChannels) AddChannels(IHair::PerStrand);
        PlaceBack();
        return std::move(source_);
    }

private:
    std::vector<int> ReadPointCounts(uint32_t sample) {
        std::vector<int> counts = curves_.ReadPointCounts(sample);
        budget_.Spend(counts.size(), sizeof(int));
        return counts;
    }

    std::vector<double> GetTimes(const InputProperty& property) {
        const uint32_t count = layout_->firstSampleOnly ? 1 : property.GetSampleCount();
        budget_.Spend(count, ReadBudget::BytesPerTime);
        std::vector<double> times(count);
        for (uint32_t sample = 0; sample < count; ++sample) {
            times[sample] = property.GetTime(sample);
            Alembic::Check(std::abs(times[sample]) <= FLT_MAX, "A sample's time is out of range");
        }
        return times;
    }

    /// The times that a parameter adds to those of the positions.
    std::vector<double> GetChangeTimes(const GeometryParameter& parameter) {
        const InputProperty& clock = parameter.GetClock();
        const bool addsNone = layout_->firstSampleOnly || clock.GetHeader().samples.IsConstant();
        return addsNone ? std::vector<double>() : GetTimes(clock);
    }

    void FindUsableSamples() {
        const InputProperty& positions = curves_.GetPositions();
        const std::vector<double> times = GetTimes(positions);
        source_.times = {times.front()};
        std::pair<uint32_t, size_t> checked{curves_.GetPointCounts().GetSlotAt(times.front()), source_.vertexCount};
        bool isUsable = true;
        for (uint32_t sample = 1; sample < times.size(); ++sample) {
            const std::pair shape{curves_.GetPointCounts().GetSlotAt(times[sample]), positions.GetElementCount(sample)};
            if (std::exchange(checked, shape) != shape) isUsable = ReadPointCounts(sample) == source_.pointCounts;
            if (!isUsable) continue;
            layout_->usableSamples.push_back(sample);
            source_.times.push_back(times[sample]);
        }
        if (const size_t skipped = times.size() - source_.times.size(); skipped > 0) {
            QV_LOG_WARNING("Skipped {} samples of Alembic curves whose point counts differ from the first", skipped);
        }
    }

    Track<Vector3f> MakePositionsTrack() const {
        return {{},
                [layout = layout_](double time) { return layout->positions->GetSlotAt(layout->GetReadTime(time)); },
                [layout = layout_](double time, std::span<Vector3f> points) {
                    // Checked piece by piece as the file is read, while each is fresh: a pass of its own over all
                    // points would cost much of what reading them does.
                    FiniteCheck check;
                    layout->positions->Read(layout->positions->GetSampleAt(layout->GetReadTime(time)), points,
                                            check.GetVisitor());
                    Alembic::Check(check.HasOnlyFinite(), "A point of the curves is not finite");
                }};
    }

    /// What becomes of values of a parameter of which not all are finite.
    enum class NotFinite {
        Refused,   ///< The curves are refused, saying why.
        Fallback,  ///< All are `fallback`.
        Kept,      ///< As read, for a user that makes them sound itself.
    };

    /// Nothing when the parameter's first sample does not fit; later ones that do not are `fallback`. `problem` says
    /// why values that are not all finite are refused.
    template <class T>
    std::optional<Track<T>> MakeTrack(const std::optional<GeometryParameter>& parameter, IHair::StrandDataType type,
                                      T fallback, NotFinite notFinite, std::string problem = {}) {
        if (!parameter || GetFit(*parameter, Beginning, *layout_, type) == Fit::None) return std::nullopt;
        return Track<T>{GetChangeTimes(*parameter),
                        [=, layout = layout_](double time) { return parameter->GetVersion(layout->GetReadTime(time)); },
                        [=, layout = layout_, &budget = budget_](double time, std::span<T> values) {
                            const double readTime = layout->GetReadTime(time);
                            budget.Spend(parameter->GetTableSize(readTime), sizeof(T));
                            FiniteCheck check;
                            const bool isRead = ReadParameter(
                                *parameter, readTime, *layout, type, values,
                                notFinite == NotFinite::Kept ? Alembic::InputFile::PieceVisitor() : check.GetVisitor());
                            if (!isRead || (notFinite == NotFinite::Fallback && !check.HasOnlyFinite()))
                                std::ranges::fill(values, fallback);
                            Alembic::Check(notFinite != NotFinite::Refused || check.HasOnlyFinite(), problem.c_str());
                        }};
    }

    /// One value at each time, the first of the parameter's values there; nothing when its first sample does not fit,
    /// and 0 at a later one that does not.
    std::optional<Track<float>> MakeReferenceLengthTrack(const std::optional<GeometryParameter>& parameter) {
        if (!parameter || GetFit(*parameter, Beginning, *layout_, IHair::PerStrand) == Fit::None) return std::nullopt;
        return Track<float>{
            GetChangeTimes(*parameter),
            [=, layout = layout_](double time) { return parameter->GetVersion(layout->GetReadTime(time)); },
            [=, layout = layout_, &budget = budget_](double time, std::span<float> values) {
                const double readTime = layout->GetReadTime(time);
                const Fit fit = GetFit(*parameter, readTime, *layout, IHair::PerStrand);
                // One value for all, as we write it, needs no room for each strand.
                std::vector<float> stored(fit == Fit::OneForAll ? 1 : layout->GetElementCount(IHair::PerStrand));
                budget.Spend(stored.size() + parameter->GetTableSize(readTime), sizeof(float));
                const bool isRead = !stored.empty() && fit != Fit::None &&
                                    (fit == Fit::OneForAll ? parameter->Read(readTime, std::span(stored))
                                                           : ReadParameter(*parameter, readTime, *layout,
                                                                           IHair::PerStrand, std::span(stored)));
                std::ranges::fill(values, isRead ? stored.front() : 0.0f);
            }};
    }

    /// Where the writer says where the hair stood, its points and root frames are taken back there as they are read.
    void PlaceBack() {
        const InputProperty* transforms = FindByName(curves_.GetObjectProperties(), Keys::ReadBackTransformProperty);
        const bool isReadBack = transforms && transforms->GetHeader().kind == Alembic::PropertyKind::Scalar &&
                                transforms->GetHeader().type == DataTypeOf<Xform3d> && transforms->GetSampleCount() > 0;
        if (!isReadBack) return;
        const ReadBackTrack readBack{transforms, layout_};
        source_.isPlacedBack = true;
        if (source_.positions) source_.positions = PlacedBack(std::move(*source_.positions), readBack, PlacePointsBack);
        if (source_.frames) source_.frames = PlacedBack(std::move(*source_.frames), readBack, PlaceFramesBack);
    }

    /// The first sample of a parameter; empty when it does not fit.
    template <class T>
    std::vector<T> ReadFirst(const std::optional<GeometryParameter>& parameter, IHair::StrandDataType type) {
        if (!parameter) return {};
        budget_.Spend(layout_->GetElementCount(type) + parameter->GetTableSize(Beginning), sizeof(T));
        std::vector<T> values(layout_->GetElementCount(type));
        if (!ReadParameter(*parameter, Beginning, *layout_, type, std::span(values))) values.clear();
        return values;
    }

    template <class T>
    std::vector<T> ReadStrandValues(const char* parameterName, const char* olderName) {
        const InputProperty* property = FindByName(curves_.GetParameters(), parameterName);
        if (!property) property = FindByName(curves_.GetUserProperties(), olderName);
        return ReadFirst<T>(GeometryParameter::Open(property, DataTypeOf<T>), IHair::PerStrand);
    }

    void ReadTextureCoordinates() {
        const std::optional<GeometryParameter> parameter = curves_.GetTextureCoordinates();
        if (!parameter) return;
        const bool isPerVertex =
            parameter->GetScope() == Scope::Vertex || parameter->GetCount(Beginning) == source_.vertexCount;
        const std::vector<Vector2f> stored =
            ReadFirst<Vector2f>(parameter, isPerVertex ? IHair::PerVertex : IHair::PerStrand);
        CheckFinite(std::span(stored), "A texture coordinate of the curves is not finite");
        QV_VERIFY_AS(!stored.empty() || source_.vertexCount == 0,
                     isPerVertex ? "vertexCount == int( uvValuesSize + uvsValues->size() )"
                                 : "uvsValues->size() == numVertices->size()");
        source_.textureCoordinates.ResizeUninitialized(stored.size());
        ParallelForEach(0, static_cast<int>(stored.size()), [&](int i) {
            source_.textureCoordinates[i] = {stored[i].x(), stored[i].y(), 0};
        });
    }

    void AddChannels(IHair::StrandDataType type) {
        AddOlderChannels(type);
        constexpr std::string_view Prefix = Keys::AlembicUserKey_channelPrefix;
        for (const InputProperty& property : curves_.GetParameters()) {
            if (!property.GetName().starts_with(Prefix)) continue;
            const std::optional<GeometryParameter> parameter = GeometryParameter::Open(&property, DataTypeOf<float>);
            if (!parameter || (parameter->GetScope() == Scope::Vertex) != (type == IHair::PerVertex)) continue;
            const std::string_view name = std::string_view(property.GetName()).substr(Prefix.size());
            if (std::optional<Track<float>> track =
                    MakeTrack(parameter, type, 0.0f, NotFinite::Refused, DescribeNotFiniteChannel(name))) {
                source_.channels[type].push_back({DecodeChannelName(name), std::move(*track)});
            }
        }
    }

    const InputProperty* FindUserArray(const char* name, Alembic::DataType type) const {
        const InputProperty* property = FindByName(curves_.GetUserProperties(), name);
        return property && property->IsArrayOf(type) ? property : nullptr;
    }

    /// The older layout keeps all channels of a type in one user property, and their names and indices in two more.
    void AddOlderChannels(IHair::StrandDataType type) {
        const bool isPerVertex = type == IHair::PerVertex;
        const InputProperty* storedNames = FindUserArray(
            isPerVertex ? Keys::AlembicUserKey_VertexChannelNames : Keys::AlembicUserKey_StrandChannelNames,
            Alembic::StringType);
        const InputProperty* storedIndices = FindUserArray(
            isPerVertex ? Keys::AlembicUserKey_VertexChannelIndices : Keys::AlembicUserKey_StrandChannelIndices,
            DataTypeOf<int>);
        const InputProperty* data = FindUserArray(
            isPerVertex ? Keys::AlembicUserKey_VertexData : Keys::AlembicUserKey_StrandData, DataTypeOf<float>);
        if (!storedNames || !data) return;

        // Every byte can be a name of its own, and a compressed file holds a thousand of those in one.
        budget_.Spend(storedNames->GetPayloadSize(0), sizeof(std::string));
        const std::vector<std::string> names = storedNames->ReadStrings();
        for (const std::string& name : names)
            budget_.Spend(sizeof(StrandSource::Channel) + name.size(), sizeof(wchar_t));
        const size_t channelSize = layout_->GetElementCount(type);
        const auto& samples = source_.storage.emplace_back(std::make_unique<TimeSamples<float>>(
            isPerVertex ? ReadOlderVertexData(*data, names, channelSize) : ReadOlderStrandData(*data, names)));
        if (samples->IsEmpty()) return;

        const bool hasIndices = storedIndices && storedIndices->GetElementCount(0) == names.size();
        const std::vector<int> indices = hasIndices ? storedIndices->Read<int>() : std::vector<int>();
        budget_.Spend(names.size(), samples->GetSamples().size() * sizeof(double));
        for (size_t i = 0; i < names.size(); ++i) {
            source_.channels[type].push_back(
                {FromUtf8(names[i]), Track<float>::FromSamples(*samples, i * channelSize)});
            if (hasIndices) source_.channels[type].back().index = indices[i];
        }
    }

    /// Each sample has the values of all channels at its time.
    TimeSamples<float> ReadOlderVertexData(const InputProperty& data, const std::vector<std::string>& names,
                                           size_t channelSize) {
        const size_t valueCount = names.size() * channelSize;
        TimeSamples<float> samples;
        const std::vector<double> times = GetTimes(data);
        for (uint32_t sample = 0; sample < times.size(); ++sample) {
            const bool isRepeat = sample > 0 && data.GetSlotAt(times[sample]) == data.GetSlotAt(times[sample - 1]);
            if (isRepeat || data.GetElementCount(sample) != valueCount) continue;
            budget_.Spend(valueCount, sizeof(float));
            auto values = Core::Array<float>::Uninitialized(valueCount);
            data.Read(sample, std::span(values));
            CheckChannelValues(values, channelSize, names);
            samples.Set(static_cast<float>(times[sample]), std::move(values));
        }
        return samples;
    }

    /// The samples are not times: one after another, they make up the values of all channels.
    TimeSamples<float> ReadOlderStrandData(const InputProperty& data, const std::vector<std::string>& names) {
        const size_t channelCount = names.size();
        const size_t valueCount = channelCount * source_.pointCounts.size();
        const size_t sampleCount = std::min<size_t>(data.GetSampleCount(), channelCount);
        Core::Array<float> values;
        for (uint32_t sample = 0; sample < sampleCount && values.size() < valueCount; ++sample) {
            budget_.Spend(data.GetElementCount(sample), sizeof(float));
            const std::vector<float> part = data.Read<float>(sample);
            values.insert(values.end(), part.begin(), part.end());
        }
        TimeSamples<float> samples;
        if (values.size() != valueCount) return samples;
        CheckChannelValues(values, source_.pointCounts.size(), names);
        samples.Set(0, std::move(values));
        return samples;
    }

    const Alembic::CurvesReader& curves_;
    ReadBudget& budget_;
    std::shared_ptr<CurvesLayout> layout_;
    StrandSource source_;
};

}  // namespace

StrandSource OpenCurvesSource(const Alembic::CurvesReader& curves, const HairBaseSA::HairComponentSelection& selection,
                              bool firstSampleOnly, ReadBudget& budget) {
    return SourceBuilder(curves, firstSampleOnly, budget).Build(selection);
}

}  // namespace Quorvel::Plumara
