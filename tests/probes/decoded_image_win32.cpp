#include "probes/decoded_image.h"

#include <objbase.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <stdexcept>
#include <string>

using Microsoft::WRL::ComPtr;

namespace {

void check(HRESULT result, const char* step) {
    if (FAILED(result))
        throw std::runtime_error(std::string(step) + " falhou: HRESULT " + std::to_string(static_cast<long>(result)));
}

// COM for the decoding's duration on this thread.
class ComScope {
public:
    ComScope() : m_initialized(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ~ComScope() {
        if (m_initialized)
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool m_initialized;
};

} // namespace

DecodedImage::DecodedImage(const std::filesystem::path& file) {
    const ComScope com;
    ComPtr<IWICImagingFactory> factory;
    check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)),
          "CoCreateInstance(WICImagingFactory)");
    ComPtr<IWICBitmapDecoder> decoder;
    check(factory->CreateDecoderFromFilename(file.wstring().c_str(), nullptr, GENERIC_READ,
                                             WICDecodeMetadataCacheOnDemand, &decoder),
          "CreateDecoderFromFilename");
    ComPtr<IWICBitmapFrameDecode> frame;
    check(decoder->GetFrame(0, &frame), "GetFrame");
    ComPtr<IWICFormatConverter> converter;
    check(factory->CreateFormatConverter(&converter), "CreateFormatConverter");
    check(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                WICBitmapPaletteTypeCustom),
          "IWICFormatConverter::Initialize");
    UINT width = 0, height = 0;
    check(converter->GetSize(&width, &height), "GetSize");
    m_width = static_cast<int>(width);
    m_height = static_cast<int>(height);
    m_bgra.resize(std::size_t{width} * height * 4);
    check(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(m_bgra.size()), m_bgra.data()), "CopyPixels");
}

Rgb DecodedImage::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        throw std::out_of_range("pixel fora da imagem");
    const std::size_t at = (static_cast<std::size_t>(y) * m_width + x) * 4;
    return {m_bgra[at + 2], m_bgra[at + 1], m_bgra[at]};
}
