# Writes the web page's service worker from TEMPLATE into PAGE, its VERSION
# a hash of FILES (the page's other files, in PAGE): a new build is a new cache.
#   cmake -DPAGE=DIR -DFILES=a;b -DTEMPLATE=sw.js -P WebServiceWorker.cmake
set(hashes "")
foreach(file ${FILES})
  file(SHA256 ${PAGE}/${file} hash)
  string(APPEND hashes "${hash} ${file}\n")
endforeach()
string(SHA256 VERSION "${hashes}")
string(SUBSTRING ${VERSION} 0 16 VERSION)
configure_file(${TEMPLATE} ${PAGE}/sw.js @ONLY)
