/*
 * Samples a texture map for strands or at free coordinates, choosing how by what the map allows.
 * `Initialize` leaves behind one colour, a batch of values or the coordinates, and reads by strand
 * use whichever is there. Samples are stored as the map gave them and inverted on reading.
 */
#include "Plumara/Private/Strands/TextureMapWithPerStrandValues.h"

#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara {

void TextureMapWithPerStrandValues::InitializeTiles() {
    if (!map_) return;
    map_->Evaluate(context_);
    // A uniform map has the same value everywhere, and one that is not thread-safe may then be read in parallel loops.
    if (!context_ && map_->IsUniform()) uniformSample_ = {map_->Evaluate(Vector3f()), map_->Evaluate3(Vector3f())};
}

void TextureMapWithPerStrandValues::Initialize(BufferParameter<Vector3f> coordinates) {
    if (!map_) return;
    uniformColor_.reset();
    if (map_->IsUniform()) {
        uniformColor_ = map_->Evaluate3(Vector3f());
    } else if (map_->IsTextureMappingThreadSafe()) {
        // Reading by strand prefers `values_`, so old ones must go for the coordinates to be used.
        values_.clear();
        coordinates_ = coordinates.TakeVector();
    } else {
        coordinates_.clear();
        values_.resize(coordinates.size());
        // Comes before the batch, which is handed the context prepared here.
        InitializeTiles();
        map_->Evaluate3(coordinates.data(), coordinates.size(), values_.data(), context_.get());
    }
}

// Assigns only this base part, so a `TextureMapParameter` keeps its channel index.
void TextureMapWithPerStrandValues::Cleanup() {
    *this = TextureMapWithPerStrandValues(map_, invert_);
}

float TextureMapWithPerStrandValues::GetValue(const Vector3f& coordinate, const Vector3f* position) const {
    if (uniformSample_) return Invert(uniformSample_->value);
    // With a context, the position is not passed on.
    return Invert(context_ ? map_->Evaluate(context_.get(), coordinate) : map_->Evaluate(coordinate, position));
}

Vector3f TextureMapWithPerStrandValues::GetValue3(const Vector3f& coordinate, const Vector3f* position) const {
    if (uniformSample_) return Invert(uniformSample_->color);
    return Invert(context_ ? map_->Evaluate3(context_.get(), coordinate) : map_->Evaluate3(coordinate, position));
}

void TextureMapParameter::Initialize(const IHair& hair) {
    // A uniform map ignores coordinates, so the hair's are not read for it.
    if (!HasMap()) return;
    Initialize(GetMap()->IsUniform() ? std::vector<Vector3f>() : hair.GetStrandTextureCoordinates(channelIndex));
}

}  // namespace Quorvel::Plumara
