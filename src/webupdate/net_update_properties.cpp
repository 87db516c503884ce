// The published properties and events of the update component and its
// sub-objects, with their defaults: a form that holds the component streams
// only what differs from them, and a property can be set by its name.
#include "platform/ui/application/enumnames.h"
#include "webupdate/net_update.h"

namespace {

// A property kept in a plain field.
template <class T, class V>
auto Read(V T::*field) {
  // The return type is written out because a lambda would otherwise return a copy. The reference
  // points into the object, so it is good only while the object lives.
  return [field](T* o) -> const V& { return o->*field; };
}
// Takes the value by copy and moves it in, so a string is not copied twice. It is a bare
// assignment with no range check or side effect; a property that needs more gets its own setter,
// as LogFileName does.
template <class T, class V>
auto Write(V T::*field) {
  return [field](T* o, V v) { o->*field = std::move(v); };
}

// Reading an event tells only whether a handler is set, not which one. Writing replaces the
// handler, and an empty one clears it.
template <class T, class Ev>
void Event(TClassInfo& c, const char* name, Ev T::*field) {
  c.Method<T, Ev>(
      name, [field](T* o) { return static_cast<bool>(o->*field); }, [field](T* o, Ev e) { o->*field = std::move(e); });
}

// These functions all return the same type, so the compiler cannot tell a wrong table from the
// right one: each Enum call below must name the table of its own field's enum.
const TEnumInfo& UpdateTypeInfo() { return EnumNamesOf<TNetUpdateType>(); }
const TEnumInfo& UpdateConnectInfo() { return EnumNamesOf<TNetUpdateConnect>(); }
const TEnumInfo& UpdateUpdateInfo() { return EnumNamesOf<TNetUpdateUpdate>(); }
const TEnumInfo& VersionCheckInfo() { return EnumNamesOf<TNetUpdateVersionCheck>(); }
const TEnumInfo& AuthenticationInfo() { return EnumNamesOf<TNetUpdateAuthentication>(); }
const TEnumInfo& LastURLRegInfo() { return EnumNamesOf<TLastURLReg>(); }

}  // namespace

void TLastURLEntry::DeclareProperties(TClassInfo& c) {
  using E = TLastURLEntry;
  // The quoted name is the key by which a property is found, so changing it cuts off forms saved
  // under the old one. The C++ field can be renamed freely.
  c.Boolean<E>("Save", Read(&E::Save), Write(&E::Save), false);
  c.String<E>("Key", Read(&E::Key), Write(&E::Key), "");
  c.String<E>("Section", Read(&E::Section), Write(&E::Section), "");
  c.Enum<E>("RegRoot", LastURLRegInfo(), Read(&E::RegRoot), Write(&E::RegRoot), lurLOCALUSER);
}
ZV_CLASS_IMPL(TLastURLEntry, TPersistent)

void TPostUpdateInfo::DeclareProperties(TClassInfo& c) {
  using P = TPostUpdateInfo;
  c.String<P>("Server", Read(&P::Server), Write(&P::Server), "");
  c.String<P>("Action", Read(&P::Action), Write(&P::Action), "");
  // Sent as it stands under a form-urlencoded content type, so it must already be encoded when it
  // is set.
  c.String<P>("Data", Read(&P::Data), Write(&P::Data), "");
  c.Boolean<P>("Enabled", Read(&P::Enabled), Write(&P::Enabled), false);
}
ZV_CLASS_IMPL(TPostUpdateInfo, TPersistent)

void TNetUpdateUtility::DeclareProperties(TClassInfo& c) {
  using U = TNetUpdateUtility;
  // This default and the three below match what ApplyPatchFile uses when there is no Utility at
  // all.
  c.Boolean<U>("ShowWindow", Read(&U::ShowWindow), Write(&U::ShowWindow), true);
  // StatusMessage and StatusCaption are shown only when this is on, as RunAndWait makes its window
  // only then.
  c.Boolean<U>("ShowAnimation", Read(&U::ShowAnimation), Write(&U::ShowAnimation), false);
  c.String<U>("StatusMessage", Read(&U::StatusMessage), Write(&U::StatusMessage), "");
  c.String<U>("StatusCaption", Read(&U::StatusCaption), Write(&U::StatusCaption), "");
}
ZV_CLASS_IMPL(TNetUpdateUtility, TComponent)

void TFileDescription::DeclareProperties(TClassInfo& c) {
  using F = TFileDescription;
  // When set, NewSize and NewCheckSum are not held against the bytes that arrive, because they may
  // describe the unpacked file, and the download is passed to Unpack.
  c.Boolean<F>("Compressed", Read(&F::Compressed), Write(&F::Compressed), false);
  // -1 means that no checksum was given; 0 is a real value and is compared.
  c.Integer<F>("NewCheckSum", Read(&F::NewCheckSum), Write(&F::NewCheckSum), -1);
  // 0 means unknown, and a general size limit applies instead. With 1000, an announced length of
  // 1001 is refused before any byte is read, and a body of 999 is refused at its end.
  c.Integer<F>("NewSize", Read(&F::NewSize), Write(&F::NewSize), 0);
  c.String<F>("URL", Read(&F::URL), Write(&F::URL), "");
  c.String<F>("TargetDir", Read(&F::TargetDir), Write(&F::TargetDir), "");
  c.String<F>("LocalVersion", Read(&F::LocalVersion), Write(&F::LocalVersion), "");
  c.String<F>("NewVersion", Read(&F::NewVersion), Write(&F::NewVersion), "");
  c.String<F>("Description", Read(&F::Description), Write(&F::Description), "");
  c.String<F>("NewCustomVer", Read(&F::NewCustomVer), Write(&F::NewCustomVer), "");
  c.String<F>("NewDate", Read(&F::NewDate), Write(&F::NewDate), "");
  c.String<F>("NewTime", Read(&F::NewTime), Write(&F::NewTime), "");
  c.Integer<F>("FileSize", Read(&F::FileSize), Write(&F::FileSize), 0);
  c.Boolean<F>("Mandatory", Read(&F::Mandatory), Write(&F::Mandatory), false);
  c.Boolean<F>("Hidden", Read(&F::Hidden), Write(&F::Hidden), false);
  c.Boolean<F>("Selected", Read(&F::Selected), Write(&F::Selected), false);
}
ZV_CLASS_IMPL(TFileDescription, TCollectionItem)

void TNetUpdate::DeclareProperties(TClassInfo& c) {
  using N = TNetUpdate;
  c.String<N>("Agent", Read(&N::Agent), Write(&N::Agent), "TNetUpdate");
  c.Boolean<N>("ApplyPatch", Read(&N::ApplyPatch), Write(&N::ApplyPatch), false);
  // waNever shows no login prompt, though a UserID or Password already set is still sent. waAlways
  // asks before the request if either is empty; waAuto asks after a 401 and tries again.
  c.Enum<N>("Authenticate", AuthenticationInfo(), Read(&N::Authenticate), Write(&N::Authenticate), waNever);
  c.String<N>("DateFormat", Read(&N::DateFormat), Write(&N::DateFormat), "dd/mm/yyyy");
  c.Char<N>("DateSeparator", Read(&N::DateSeparator), Write(&N::DateSeparator), '/');
  c.Boolean<N>("ExtractCAB", Read(&N::ExtractCAB), Write(&N::ExtractCAB), false);
  c.Boolean<N>("ExistingConnection", Read(&N::ExistingConnection), Write(&N::ExistingConnection), false);
  // OpenRequest changes to this folder once, then FFtpFolderSet keeps it from doing so again for
  // later files.
  c.String<N>("FTPDirectory", Read(&N::FTPDirectory), Write(&N::FTPDirectory), "");
  c.Boolean<N>("FTPPassive", Read(&N::FTPPassive), Write(&N::FTPPassive), false);
  c.String<N>("Host", Read(&N::Host), Write(&N::Host), "");
  c.Boolean<N>("HTTPKeepAliveAuthentication", Read(&N::HTTPKeepAliveAuthentication),
               Write(&N::HTTPKeepAliveAuthentication), false);
  // Concerns cabinets that unpacked well. A refused cabinet is removed even when this is set, and
  // a damaged one stays even when it is not.
  c.Boolean<N>("KeepIntermediateFiles", Read(&N::KeepIntermediateFiles), Write(&N::KeepIntermediateFiles), false);
  c.String<N>("LanguageID", Read(&N::LanguageID), Write(&N::LanguageID), "");
  c.Boolean<N>("Logging", Read(&N::Logging), Write(&N::Logging), false);
  c.String<N>("LogFileName", &N::LogFileName, &N::SetLogFileName, "WUPDATE.LOG");
  // Owned sub-objects: assigning one copies its settings.
  c.Object<N, TLastURLEntry>("LastURLEntry", &N::LastURLEntry, [](N* o, TLastURLEntry* v) {
    // The pointer is not kept, so the caller still owns its object; null leaves the settings as
    // they are.
    if (v) o->LastURLEntry()->Assign(v);
  });
  c.String<N>("Password", Read(&N::Password), Write(&N::Password), "");
  // Defaults here must equal the constructor's values. If the constructor set 80, a form saved
  // with 21 would omit the port and load with 80.
  c.Integer<N>("Port", Read(&N::Port), Write(&N::Port), 21);
  c.Object<N, TPostUpdateInfo>("PostUpdateInfo", &N::PostUpdateInfo, [](N* o, TPostUpdateInfo* v) {
    if (v) o->PostUpdateInfo()->Assign(v);
  });
  c.String<N>("Proxy", Read(&N::Proxy), Write(&N::Proxy), "");
  c.String<N>("ProxyUserID", Read(&N::ProxyUserID), Write(&N::ProxyUserID), "");
  c.String<N>("ProxyPassword", Read(&N::ProxyPassword), Write(&N::ProxyPassword), "");
  c.String<N>("Signature", Read(&N::Signature), Write(&N::Signature), "NetUpdate");
  c.Boolean<N>("SignatureCheck", Read(&N::SignatureCheck), Write(&N::SignatureCheck), false);
  c.String<N>("TempDirectory", Read(&N::TempDirectory), Write(&N::TempDirectory), ".");
  c.String<N>("TimeFormat", Read(&N::TimeFormat), Write(&N::TimeFormat), "hh:nn");
  c.Char<N>("TimeSeparator", Read(&N::TimeSeparator), Write(&N::TimeSeparator), ':');
  // ftpUpdate needs an open FFtp, or each request ends in status 917. fileUpdate copies from a
  // folder, and other values go over HTTP.
  c.Enum<N>("UpdateType", UpdateTypeInfo(), Read(&N::UpdateType), Write(&N::UpdateType), ftpUpdate);
  c.Enum<N>("UpdateConnect", UpdateConnectInfo(), Read(&N::UpdateConnect), Write(&N::UpdateConnect), wucNoConnect);
  c.Enum<N>("UpdateUpdate", UpdateUpdateInfo(), Read(&N::UpdateUpdate), Write(&N::UpdateUpdate), wuuPromptOnce);
  c.String<N>("URL", Read(&N::URL), Write(&N::URL), "");
  c.String<N>("UserID", Read(&N::UserID), Write(&N::UserID), "");
  // Picks which sum is compared with NewCheckSum, so it must match the kind the control file was
  // written with.
  c.Boolean<N>("UseCRC32", Read(&N::UseCRC32), Write(&N::UseCRC32), false);
  // May be null, which ApplyPatchFile tests for.
  c.Object<N, TNetUpdateUtility>("Utility", &N::Utility, &N::SetUtility);
  c.Enum<N>("VersionCheck", VersionCheckInfo(), Read(&N::VersionCheck), Write(&N::VersionCheck), vcUpdateOnly);
  // Read only: writing it does nothing.
  c.String<N>("Version", &N::Version, &N::SetVersion, "1.7.3.0");

  Event(c, "OnStatus", &N::OnStatus);
  // The total is 0 when the source announced no length, so a handler working out a percentage must
  // check before dividing.
  Event(c, "OnFileProgress", &N::OnFileProgress);
  // Asked while a request waits as well as during transfers. Answering true ends the transfer, and
  // the partial file is dropped.
  Event(c, "OnProgressCancel", &N::OnProgressCancel);
  Event(c, "OnFileDownloaded", &N::OnFileDownloaded);
  // The handler receives the name already cut from the address and may replace it; a replaced name
  // still has to pass IsSafeName where that check applies.
  Event(c, "OnFileNameFromURL", &N::OnFileNameFromURL);
  Event(c, "OnConvertPrefix", &N::OnConvertPrefix);
  Event(c, "OnSetAppParams", &N::OnSetAppParams);
  Event(c, "OnCustomValidate", &N::OnCustomValidate);
  Event(c, "OnCustomProcess", &N::OnCustomProcess);
  Event(c, "OnDownloadedWhatsNew", &N::OnDownloadedWhatsNew);
  Event(c, "OnDownloadedEULA", &N::OnDownloadedEULA);
  Event(c, "OnGetFileList", &N::OnGetFileList);
  Event(c, "OnFileVersionCheck", &N::OnFileVersionCheck);
  Event(c, "OnBeforeFileDownload", &N::OnBeforeFileDownload);
  Event(c, "OnBeforePost", &N::OnBeforePost);
  Event(c, "OnProcessPostResult", &N::OnProcessPostResult);
  Event(c, "OnSuccess", &N::OnSuccess);
  Event(c, "OnAppRestart", &N::OnAppRestart);
  Event(c, "OnAppDoClose", &N::OnAppDoClose);
}
ZV_CLASS_IMPL(TNetUpdate, TComponent)
