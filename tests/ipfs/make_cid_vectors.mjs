// Computes the CID vectors of cid_vectors.inc with the JavaScript UnixFS importer, an
// implementation independent of ours. Run once by hand; the tests never need it:
//   mkdir /tmp/vec && cd /tmp/vec && npm init -y
//   npm install ipfs-unixfs-importer@17.1.1 blockstore-core@7.0.1 multiformats@14.0.5
//   cp /path/to/make_cid_vectors.mjs . && node make_cid_vectors.mjs > cid_vectors.inc
// (Node 20; the script must sit beside node_modules for the imports to resolve.)
// Settings are Kubo's defaults for "ipfs add": 256 KiB fixed chunks, balanced layout with at
// most 174 links per node, one-chunk files reduced to their leaf; CIDv0 with dag-pb "file"
// leaves, CIDv1 with raw leaves.
import { importer } from 'ipfs-unixfs-importer'
import { fixedSize } from 'ipfs-unixfs-importer/chunker'
import { balanced } from 'ipfs-unixfs-importer/layout'
import { MemoryBlockstore } from 'blockstore-core/memory'

// The same pattern as patternBytes() in the tests: byte i is i mod 251.
function pattern (size) {
  const bytes = new Uint8Array(size)
  for (let i = 0; i < size; i++) bytes[i] = i % 251
  return bytes
}

async function cidOf (size, version) {
  const options = {
    cidVersion: version,
    rawLeaves: version === 1,
    leafType: 'file',
    reduceSingleLeafToSelf: true,
    fieldOrder: 'links-first',
    chunker: fixedSize({ chunkSize: 262144 }),
    layout: balanced({ maxChildrenPerNode: 174 })
  }
  let last
  for await (const entry of importer([{ content: pattern(size) }], new MemoryBlockstore(), options)) last = entry
  return last.cid.toString()
}

const sizes = [0, 1, 262143, 262144, 262145, 1048576, 500000]
for (const size of sizes) {
  console.log(`    {${size}, "${await cidOf(size, 0)}", "${await cidOf(size, 1)}"},`)
}
